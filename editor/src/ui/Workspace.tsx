import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { CSSProperties } from 'react';
import {
  Download,
  FilePlus2,
  FolderOpen,
  FolderKanban,
  Images,
  Keyboard,
  Library,
  Loader2,
  Map as MapIcon,
  Moon,
  PanelLeftClose,
  PanelLeftOpen,
  PanelRightClose,
  PanelRightOpen,
  Redo2,
  Save,
  Settings,
  Sun,
  Undo2,
  UploadCloud,
  X,
} from 'lucide-react';
import type { Section } from '../constants.ts';
import type { ChecklistStepId } from '../session/checklist.ts';
import { pickFiles } from '../platform/browserFiles.ts';
import { pickMediaFiles } from '../import/picked.ts';
import { progressText, PANORAMA_FILTER, LIBRARY_FILTER, FLOORPLAN_FILTER } from '../import/kinds.ts';
import { importFloorplan, importLibraryMedia, importPanoramas } from '../import/pipeline.ts';
import { defaultExportOptions } from '../export/options.ts';
import { previewInBrowser } from '../export/workflow.ts';
import { askToDeleteSelectedHotspot } from '../session/deletions.ts';
import { escape, startPlacement } from '../session/placement.ts';
import { DialogLayer } from '../shared/DialogLayer.tsx';
import { Explorer } from '../sections/scenes/Explorer.tsx';
import { Properties } from '../sections/scenes/Properties.tsx';
import { ProjectBrowser } from '../sections/projects/ProjectBrowser.tsx';
import { ScenesSection } from '../sections/scenes/ScenesSection.tsx';
import { AssetsSection } from '../sections/assets/AssetsSection.tsx';
import { MapsSection } from '../sections/maps/MapsSection.tsx';
import { ExportSection } from '../sections/export/ExportSection.tsx';
import { HelpSection, SettingsSection } from '../sections/settings/SettingsSection.tsx';
import { Checklist } from './Checklist.tsx';
import { ShortcutsPanel, isApplePlatform, isTypingTarget } from './Shortcuts.tsx';
import { actionFor, shortcutActions, withShortcut } from '../shared/shortcutTable.ts';
import { ShortcutsContext } from '../shared/ShortcutHint.tsx';
import { Resizer } from './Resizer.tsx';
import { useDocumentSlice, useSession, useUi } from '../shared/hooks.ts';
import { canRedo as canRedoIn, canUndo as canUndoIn } from '../state/documentSlice.ts';
import { initialTheme, storeTheme, useBooleanPreference, useWidthPreference } from '../shared/preferences.ts';
import { firstScenesArrived } from './explorerOpening.ts';
import type { SceneTally } from './explorerOpening.ts';
import type { Theme } from '../shared/preferences.ts';

const NAV: Array<{ id: Section; label: string; icon: typeof Images }> = [
  { id: 'projects', label: 'Projects', icon: FolderKanban },
  { id: 'scenes', label: 'Scenes', icon: Images },
  { id: 'assets', label: 'Assets', icon: Library },
  { id: 'floorplans', label: 'Maps', icon: MapIcon },
  { id: 'export', label: 'Export', icon: UploadCloud },
  { id: 'settings', label: 'Settings', icon: Settings },
];

export function Workspace() {
  const session = useSession();
  const documentName = useDocumentSlice((slice) => slice.document.name);
  const primaryColor = useDocumentSlice((slice) => slice.document.theme?.primaryColor);
  const sceneCount = useDocumentSlice((slice) => slice.document.scenes.length);
  const dirty = useDocumentSlice((slice) => slice.dirty);
  const canUndo = useDocumentSlice(canUndoIn);
  const canRedo = useDocumentSlice(canRedoIn);
  const busy = useUi((ui) => ui.busy);
  const section = useUi((ui) => ui.section);
  const progress = useUi((ui) => ui.progress);
  const toasts = useUi((ui) => ui.toasts);
  const update = useUi((ui) => ui.update);
  const installingUpdate = useUi((ui) => ui.installingUpdate);
  const status = useUi((ui) => ui.status);
  const [theme, setThemeState] = useState<Theme>(initialTheme);
  const [navCollapsed, setNavCollapsed] = useBooleanPreference('vrt-editor-nav-collapsed', true);
  const [explorerCollapsed, setExplorerCollapsed] = useBooleanPreference('vrt-editor-explorer-collapsed', true);
  const [propertiesCollapsed, setPropertiesCollapsed] = useBooleanPreference('vrt-editor-properties-collapsed', true);
  const [explorerWidth, setExplorerWidth] = useWidthPreference('vrt-editor-explorer-width', 280, 220, 420);
  const [propertiesWidth, setPropertiesWidth] = useWidthPreference('vrt-editor-properties-width', 300, 260, 460);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [exportOptions, setExportOptions] = useState(defaultExportOptions);

  // The first scenes of a project open the explorer once, so that the author sees them.
  const documentId = useDocumentSlice((slice) => slice.document.id);
  const sceneTally = useRef<SceneTally | null>(null);
  useEffect(() => {
    const now = { documentId, scenes: sceneCount };
    if (firstScenesArrived(sceneTally.current, now) && explorerCollapsed) setExplorerCollapsed(false);
    sceneTally.current = now;
  }, [documentId, sceneCount, explorerCollapsed, setExplorerCollapsed]);

  const setTheme = useCallback((next: Theme) => {
    storeTheme(next);
    setThemeState(next);
  }, []);
  useEffect(() => {
    window.document.documentElement.dataset.theme = theme;
  }, [theme]);

  useEffect(() => {
    const title = `${documentName}${dirty ? ' *' : ''} - Orivex Studio`;
    window.document.title = title;
    void session.host?.window.setTitle(title).catch(() => undefined);
  }, [documentName, dirty, session]);

  const importPanoramaFiles = useCallback(
    async (areaId?: string) => {
      const files = await pickMediaFiles(PANORAMA_FILTER, true);
      if (files.length === 0) return;
      await importPanoramas(session, files, areaId);
    },
    [session],
  );
  const addMedia = useCallback(async () => importLibraryMedia(session, await pickMediaFiles(LIBRARY_FILTER, true)), [session]);
  const uploadMap = useCallback(async () => importFloorplan(session, await pickMediaFiles(FLOORPLAN_FILTER, false)), [session]);

  const open = useCallback(async () => {
    if (session.hasHost) return session.files.openWithDialog();
    const [file] = await pickFiles('.json,application/json', false);
    if (file) await session.files.openBrowserFile(file);
  }, [session]);

  const onStep = (id: ChecklistStepId) => {
    if (id === 'photos') void importPanoramaFiles();
    else if (id === 'connect') {
      if (sceneCount < 2) {
        session.setStatus('Import at least two 360 photos first - then connect them with a navigation point');
        void importPanoramaFiles();
      } else {
        session.setSection('scenes');
        startPlacement(session, { kind: 'navigation' });
      }
    } else if (id === 'info') {
      session.setSection('scenes');
      startPlacement(session, { kind: 'info' });
    } else if (id === 'preview') void previewInBrowser(session, exportOptions);
    else session.setSection('export');
  };

  // Keyboard shortcuts on the window, from the one table the toolbar's tooltips and the panel read too.
  const apple = isApplePlatform();
  const shortcuts = useMemo(
    () =>
      shortcutActions({
        save: () => void session.files.save(),
        undo: session.undo,
        redo: session.redo,
        canUndo: () => session.getState().canUndo,
        canRedo: () => session.getState().canRedo,
        hasSelectedHotspot: () => session.getState().selectedHotspotId !== null,
        deleteSelectedHotspot: () => void askToDeleteSelectedHotspot(session),
        cancel: () => escape(session),
        showShortcuts: () => setShortcutsOpen(true),
      }),
    [session],
  );
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (session.dialogs.current || shortcutsOpen) return;
      if (isTypingTarget(event.target)) return;
      const action = actionFor(shortcuts, event, apple);
      if (!action) return;
      event.preventDefault();
      action.run();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [session, shortcuts, shortcutsOpen, apple]);

  // Closing: the desktop window asks; a browser tab warns on its own.
  useEffect(() => {
    if (session.host) return session.host.window.onCloseRequested(() => void session.files.handleCloseRequest());
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!session.getState().dirty) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [session]);

  const showSidePanes = section === 'scenes';

  const shortcutContext = useMemo(() => ({ actions: shortcuts, apple }), [shortcuts, apple]);

  return (
    <ShortcutsContext.Provider value={shortcutContext}>
      <div className={`workspace ${navCollapsed ? 'nav-collapsed' : ''}`} data-busy={busy || undefined} style={frameTint(primaryColor)}>
        <header className="topbar">
          <div className="brand">
            <div className="brand-mark">O</div>
            <div className="brand-text">
              <span className="brand-name">Orivex Studio</span>
              <h1 className="doc-title" data-testid="document-title">
                {documentName}
                {dirty ? ' *' : ''}
              </h1>
            </div>
          </div>
          <Checklist onStep={onStep} />
          <div className="toolbar">
            <button type="button" className="tool" disabled={busy} onClick={() => void session.files.newProject()} title="New project">
              <FilePlus2 size={17} /> <span>New</span>
            </button>
            <button type="button" className="tool" disabled={busy} onClick={() => void open()} title="Open a project">
              <FolderOpen size={17} /> <span>Open</span>
            </button>
            <button type="button" className="tool" disabled={busy} onClick={() => void session.files.save()} title={withShortcut(shortcuts, 'save', 'Save', apple)}>
              <Save size={17} /> <span>Save</span>
            </button>
            <span className="tool-sep" />
            <button type="button" className="tool icon" disabled={!canUndo} onClick={session.undo} title={withShortcut(shortcuts, 'undo', 'Undo', apple)} aria-label="Undo">
              <Undo2 size={17} />
            </button>
            <button type="button" className="tool icon" disabled={!canRedo} onClick={session.redo} title={withShortcut(shortcuts, 'redo', 'Redo', apple)} aria-label="Redo">
              <Redo2 size={17} />
            </button>
            <span className="tool-sep" />
            {update && (
              <button
                type="button"
                className="tool update"
                disabled={installingUpdate}
                title={`Install version ${update.version} and restart`}
                onClick={() => void session.updates?.install()}
              >
                <Download size={17} /> <span>{installingUpdate ? 'Installing...' : `Update to ${update.version}`}</span>
              </button>
            )}
            <button type="button" className="tool icon" onClick={() => setShortcutsOpen(true)} title={withShortcut(shortcuts, 'show-shortcuts', 'Keyboard shortcuts', apple)} aria-label="Keyboard shortcuts">
              <Keyboard size={17} />
            </button>
            <button
              type="button"
              className="tool icon"
              onClick={() => setTheme(theme === 'dark' ? 'light' : 'dark')}
              title={theme === 'dark' ? 'Switch to the light theme' : 'Switch to the dark theme'}
              aria-label="Switch theme"
            >
              {theme === 'dark' ? <Sun size={17} /> : <Moon size={17} />}
            </button>
          </div>
        </header>

        <nav className="nav-rail" aria-label="Sections">
          {NAV.map(({ id, label, icon: Icon }) => (
            <button
              key={id}
              type="button"
              className={`nav-item ${section === id || (id === 'settings' && section === 'help') ? 'active' : ''}`}
              onClick={() => session.setSection(id)}
              title={label}
              aria-current={section === id ? 'page' : undefined}
            >
              <Icon size={19} />
              <span className="nav-label">{label}</span>
            </button>
          ))}
          <div className="nav-spacer" />
          <button
            type="button"
            className="nav-item"
            onClick={() => setNavCollapsed(!navCollapsed)}
            title={navCollapsed ? 'Expand navigation' : 'Collapse navigation'}
            aria-label={navCollapsed ? 'Expand navigation' : 'Collapse navigation'}
          >
            {navCollapsed ? <PanelLeftOpen size={18} /> : <PanelLeftClose size={18} />}
          </button>
        </nav>

        <div className="body">
          {showSidePanes && (
            <aside className={`pane explorer-pane ${explorerCollapsed ? 'collapsed' : ''}`} style={explorerCollapsed ? undefined : { width: explorerWidth }}>
              <button
                type="button"
                className="pane-collapse"
                onClick={() => setExplorerCollapsed(!explorerCollapsed)}
                title={explorerCollapsed ? 'Show the project explorer' : 'Hide the project explorer'}
                aria-label={explorerCollapsed ? 'Show the project explorer' : 'Hide the project explorer'}
              >
                {explorerCollapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
              </button>
              {!explorerCollapsed && (
                <>
                  <Explorer onImport={(areaId) => void importPanoramaFiles(areaId)} />
                  <Resizer side="left" width={explorerWidth} onWidth={setExplorerWidth} defaultWidth={280} label="Resize the explorer" />
                </>
              )}
            </aside>
          )}

          <main className="main" data-section={section}>
            {progress && (
              <div className="progress-banner" role="status" data-testid="progress-banner">
                <Loader2 size={15} className="spin" /> {progressText(progress)}
                {progress.total > 1 && (
                  <div className="progress-track">
                    <div className="progress-fill" style={{ width: `${(progress.done / progress.total) * 100}%` }} />
                  </div>
                )}
              </div>
            )}
            {section === 'projects' && <ProjectBrowser />}
            {section === 'scenes' && (
              <ScenesSection onImport={(areaId) => void importPanoramaFiles(areaId)} onPreview={(start) => void previewInBrowser(session, exportOptions, start)} />
            )}
            {section === 'assets' && <AssetsSection onAddMedia={() => void addMedia()} />}
            {section === 'floorplans' && <MapsSection onUploadMap={() => void uploadMap()} />}
            {section === 'export' && <ExportSection options={exportOptions} setOptions={setExportOptions} />}
            {section === 'settings' && <SettingsSection theme={theme} setTheme={setTheme} />}
            {section === 'help' && <HelpSection />}
          </main>

          {showSidePanes && (
            <aside
              className={`pane properties-pane ${propertiesCollapsed ? 'collapsed' : ''}`}
              style={propertiesCollapsed ? undefined : { width: propertiesWidth }}
            >
              <button
                type="button"
                className="pane-collapse"
                onClick={() => setPropertiesCollapsed(!propertiesCollapsed)}
                title={propertiesCollapsed ? 'Show properties' : 'Hide properties'}
                aria-label={propertiesCollapsed ? 'Show properties' : 'Hide properties'}
              >
                {propertiesCollapsed ? <PanelRightOpen size={16} /> : <PanelRightClose size={16} />}
              </button>
              {!propertiesCollapsed && (
                <>
                  <Resizer side="right" width={propertiesWidth} onWidth={setPropertiesWidth} defaultWidth={300} label="Resize the properties" />
                  <Properties />
                </>
              )}
            </aside>
          )}
        </div>

        <footer className="statusbar" role="status" aria-live="polite">
          <span className={`status-dot ${dirty ? 'dirty' : ''}`} />
          <span className="status-text" data-testid="status-line">
            {status || (dirty ? 'Unsaved changes' : 'Ready')}
          </span>
          <span className="status-right">
            {busy && <Loader2 size={13} className="spin" />}
            {session.hasHost ? 'Desktop' : 'Browser'} · {sceneCount} {sceneCount === 1 ? 'scene' : 'scenes'}
          </span>
        </footer>

        <div className="toasts" aria-live="polite">
          {toasts.map((toast) => (
            <div key={toast.id} className={`toast ${toast.danger ? 'danger' : ''}`} role={toast.danger ? 'alert' : 'status'}>
              <span>{toast.text}</span>
              <button type="button" className="toast-close" aria-label="Dismiss" onClick={() => session.dismissToast(toast.id)}>
                <X size={14} />
              </button>
            </div>
          ))}
        </div>

        {shortcutsOpen && <ShortcutsPanel actions={shortcuts} apple={apple} onClose={() => setShortcutsOpen(false)} />}
        <DialogLayer queue={session.dialogs} />
      </div>
    </ShortcutsContext.Provider>
  );
}

/** The tour's primary colour for the frame's tint; a colour that is not `#rrggbb` leaves the frame plain. */
function frameTint(color: string | undefined): CSSProperties | undefined {
  return color && /^#[0-9a-f]{6}$/i.test(color) ? ({ '--frame-tint': color } as CSSProperties) : undefined;
}
