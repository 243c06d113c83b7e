import { useEffect, useState } from 'react';
import { BookOpen, Check, ClipboardCopy, FileText, HelpCircle, LifeBuoy, Mail, Moon, ScrollText, Sparkles, Sun } from 'lucide-react';
import releaseNotesText from '../../about/RELEASE_NOTES.md?raw';
import { renderReleaseNotes } from '../../about/releaseNotes.ts';
import type { InlinePart } from '../../about/releaseNotes.ts';
import { appDetails, currentSystemFacts, supportMailAddress } from '../../about/appDetails.ts';
import { SUPPORT_EMAIL, websitePage } from '../../about/settings.ts';
import { PRODUCT_NAME, PRODUCT_VERSION } from '../../constants.ts';
import { openExternal } from '../../session/external.ts';
import { TextDialog } from '../../shared/DialogLayer.tsx';
import { useSession } from '../../shared/hooks.ts';
import { useBooleanPreference } from '../../shared/preferences.ts';
import { TourSettings } from './TourSettings.tsx';
import type { Theme } from '../../shared/preferences.ts';

function Inline({ parts }: { parts: InlinePart[] }) {
  return (
    <>
      {parts.map((p, i) => (p.kind === 'bold' ? <strong key={i}>{p.text}</strong> : p.kind === 'code' ? <code key={i}>{p.text}</code> : <span key={i}>{p.text}</span>))}
    </>
  );
}

export function ReleaseNotes() {
  return (
    <div className="release-notes">
      {renderReleaseNotes(releaseNotesText).map((block, i) =>
        block.kind === 'heading' ? (
          <h3 key={i}>{block.text}</h3>
        ) : block.kind === 'list' ? (
          <ul key={i}>
            {block.items.map((item, j) => (
              <li key={j}>
                <Inline parts={item} />
              </li>
            ))}
          </ul>
        ) : (
          <p key={i}>
            <Inline parts={block.parts} />
          </p>
        ),
      )}
    </div>
  );
}

function ThirdPartyNotices() {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    import('../../about/notices.ts')
      .then((m) => live && setText(m.thirdPartyNotices))
      .catch(() => live && setText('The notices could not be loaded.'));
    return () => {
      live = false;
    };
  }, []);
  return <pre className="notices">{text ?? 'Loading...'}</pre>;
}

export function useContactSupport() {
  const session = useSession();
  return async (silent: boolean) => {
    const facts = await currentSystemFacts();
    try {
      await openExternal(session.host, supportMailAddress(SUPPORT_EMAIL, facts));
    } catch {
      if (!silent) session.setStatus(`Couldn't open your email app. Write to ${SUPPORT_EMAIL} and use Copy app details.`);
    }
  };
}

function AboutPanel() {
  const session = useSession();
  const [dialog, setDialog] = useState<'notes' | 'notices' | null>(null);
  const [copied, setCopied] = useState(false);
  const contactSupport = useContactSupport();
  const openPage = async (path: string) => {
    const address = websitePage(path);
    try {
      await openExternal(session.host, address);
    } catch {
      session.setStatus(`Couldn't open your browser. The address is ${address}`);
    }
  };
  const copyDetails = async () => {
    try {
      await navigator.clipboard.writeText(appDetails(await currentSystemFacts()));
      setCopied(true);
      setTimeout(() => setCopied(false), 1800);
    } catch {
      session.setStatus("Couldn't copy the details");
    }
  };
  return (
    <section className="card about">
      <div className="about-head">
        <div className="brand-mark large">O</div>
        <div>
          <h2>{PRODUCT_NAME}</h2>
          <p className="muted">Version {PRODUCT_VERSION}</p>
        </div>
      </div>
      <div className="button-row">
        <button type="button" className="btn" onClick={() => setDialog('notes')}>
          <Sparkles size={15} /> What's new
        </button>
        <button type="button" className="btn" onClick={() => void contactSupport(false)}>
          <Mail size={15} /> Contact support
        </button>
        <button type="button" className="btn" onClick={() => void copyDetails()}>
          {copied ? <Check size={15} /> : <ClipboardCopy size={15} />} {copied ? 'Copied' : 'Copy app details'}
        </button>
      </div>
      <p className="muted small">Support: {SUPPORT_EMAIL}. Include your app details so we can help faster.</p>
      <div className="link-row">
        <button type="button" className="link-btn" onClick={() => void openPage('/support')}>
          <LifeBuoy size={14} /> Help center
        </button>
        <button type="button" className="link-btn" onClick={() => void openPage('/privacy')}>
          Privacy
        </button>
        <button type="button" className="link-btn" onClick={() => void openPage('/terms')}>
          Terms of use
        </button>
        <button type="button" className="link-btn" onClick={() => setDialog('notices')}>
          <ScrollText size={14} /> Third-party notices
        </button>
      </div>
      {dialog === 'notes' && (
        <TextDialog title="What's new" icon={<Sparkles size={18} />} onClose={() => setDialog(null)}>
          <ReleaseNotes />
        </TextDialog>
      )}
      {dialog === 'notices' && (
        <TextDialog title="Third-party notices" icon={<FileText size={18} />} onClose={() => setDialog(null)}>
          <ThirdPartyNotices />
        </TextDialog>
      )}
    </section>
  );
}

export function SettingsSection({ theme, setTheme }: { theme: Theme; setTheme: (t: Theme) => void }) {
  const session = useSession();
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Settings</p>
          <h1>Settings</h1>
          <p className="lede">How the tour looks and behaves for visitors, and the editor's own appearance and version.</p>
        </div>
        <div className="page-actions">
          <button type="button" className="btn" onClick={() => session.setSection('help')}>
            <BookOpen size={16} /> Help
          </button>
        </div>
      </header>
      <TourSettings
        after={(tab) =>
          tab === 'general' ? (
            <div className="card-grid editor-cards">
              <section className="card">
                <h2>Editor theme</h2>
                <div className="segmented" role="radiogroup" aria-label="Editor theme">
                  <button type="button" role="radio" aria-checked={theme === 'light'} className={theme === 'light' ? 'on' : ''} onClick={() => setTheme('light')}>
                    <Sun size={15} /> Light
                  </button>
                  <button type="button" role="radio" aria-checked={theme === 'dark'} className={theme === 'dark' ? 'on' : ''} onClick={() => setTheme('dark')}>
                    <Moon size={15} /> Dark
                  </button>
                </div>
              </section>
              <AboutPanel />
            </div>
          ) : null
        }
      />
    </div>
  );
}

const HELP_SECTIONS: Array<{ key: string; title: string; open: boolean; body: string[] }> = [
  { key: 'getting-started', title: 'Getting started', open: true, body: ['Create a project with New, import your 360° photos (each becomes a scene), connect scenes with navigation points and export the tour.', 'Your work is saved with Save (Ctrl+S). Unsaved changes are kept in a recovery snapshot two seconds after each edit.'] },
  { key: 'areas-scenes', title: 'Areas and scenes', open: false, body: ['Areas group scenes, for example by floor or building. Use the + next to an area in the explorer to import photos straight into it.'] },
  { key: 'hotspots', title: 'Hotspots', open: false, body: ['Hotspots are the points visitors click: navigation to another scene, information, pictures, video, sound, documents, 3D models, links, wall text and landmarks.'] },
  { key: '3d-models', title: '3D models', open: false, body: ['Attach glTF (.glb) models to information points; visitors can turn them and explode them into their parts.'] },
  { key: 'assets', title: 'Assets', open: false, body: ['The asset library lists every file of the project and where it is used. Files that nothing uses are left out of an export.'] },
  { key: 'site-map', title: 'Site map', open: false, body: ['Upload a floor plan or site map on the Maps page and pin your scenes to it.'] },
  { key: 'welcome-page', title: 'Welcome page', open: false, body: ['The welcome page greets visitors before the tour loads; it follows your Settings.'] },
  { key: 'preview-vr', title: 'Preview and VR', open: false, body: ['Preview in browser builds the tour and opens it in your default browser, exactly as visitors see it. Tours work in VR headsets through WebXR.'] },
  { key: 'export', title: 'Export', open: false, body: ['Build export writes index.html, the project file and an assets folder. Upload the folder to any static web host; it must be served over http(s).'] },
  { key: 'shortcuts', title: 'Keyboard shortcuts', open: false, body: ['Ctrl+S saves, Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes, Delete removes the selected hotspot, Escape cancels placement, ? shows all shortcuts.'] },
  { key: 'privacy', title: 'Privacy', open: false, body: ['Your projects stay on your computer. Nothing is uploaded unless you publish a tour online.'] },
];

function HelpFold({ section }: { section: (typeof HELP_SECTIONS)[number] }) {
  const [open, setOpen] = useBooleanPreference(`vrt-editor-help-${section.key}`, section.open);
  return (
    <section className="help-fold">
      <button type="button" className="help-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        <HelpCircle size={15} /> {section.title}
      </button>
      {open && (
        <div className="help-body">
          {section.body.map((p, i) => (
            <p key={i}>{p}</p>
          ))}
        </div>
      )}
    </section>
  );
}

export function HelpSection() {
  const [supportOpen, setSupportOpen] = useBooleanPreference('vrt-editor-help-support', true);
  const contactSupport = useContactSupport();
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Settings</p>
          <h1>Help</h1>
          <p className="lede">How to build, preview and export a tour.</p>
        </div>
      </header>
      <div className="help-list">
        {HELP_SECTIONS.map((s) => (
          <HelpFold key={s.key} section={s} />
        ))}
        <section className="help-fold">
          <button type="button" className="help-toggle" aria-expanded={supportOpen} onClick={() => setSupportOpen(!supportOpen)}>
            <LifeBuoy size={15} /> Support
          </button>
          {supportOpen && (
            <div className="help-body">
              <p>Questions or problems: email {SUPPORT_EMAIL} with your app and Windows versions. The button below fills them in for you.</p>
              <button type="button" className="btn" onClick={() => void contactSupport(true)}>
                <Mail size={15} /> Contact support
              </button>
            </div>
          )}
        </section>
      </div>
    </div>
  );
}
