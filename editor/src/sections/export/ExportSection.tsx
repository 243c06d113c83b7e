import { useState } from 'react';
import { AlertTriangle, ChevronDown, ChevronRight, ExternalLink, Loader2, Package, Server } from 'lucide-react';
import { formatEstimatedSize, isPackagedAsset } from '../../export/assemble.ts';
import type { ExportOptions } from '../../export/options.ts';
import { buildExport, previewInBrowser } from '../../export/workflow.ts';
import { exportWarnings } from '../../export/warnings.ts';
import { useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import { usePanoramaStates } from '../../shared/panoramaStates.ts';
import { brokenPanoramaMessages } from '../../import/pictures.ts';
import { PublishPanel } from './PublishPanel.tsx';

function OptionRow({ title, text, checked, onChange, tag }: { title: string; text: string; checked: boolean; onChange: (v: boolean) => void; tag?: string }) {
  return (
    <label className="option-row">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span className="option-text">
        <span className="option-title">
          {title} {tag && <span className="tag">{tag}</span>}
        </span>
        <span className="muted">{text}</span>
      </span>
    </label>
  );
}

/** A note naming the scenes that will show a generated stand-in room. */
export function placeholderNote(names: string[]): string | null {
  if (names.length === 0) return null;
  const subject = names.length === 1 ? `"${names[0]}" has` : `${names.length} scenes have`;
  return `${subject} no 360° photo yet, so the export shows a generated stand-in room there. Import a photo for ${names.length === 1 ? 'it' : 'them'} before publishing.`;
}

export function ExportSection({ options, setOptions }: { options: ExportOptions; setOptions: (o: ExportOptions) => void }) {
  const session = useSession();
  const document = useTourDocument();
  const busy = useUi((ui) => ui.busy);
  useUi((ui) => ui.outsideRevision);
  const [helpOpen, setHelpOpen] = useState(false);
  const panoramas = usePanoramaStates(document);
  const messages = [...session.settings.validate(document), ...brokenPanoramaMessages(document, panoramas)];
  const warnings = exportWarnings(document);
  const noScenes = document.scenes.length === 0;
  const blocked = busy || noScenes || messages.length > 0;
  const packaged = document.assets.filter(isPackagedAsset);
  const bytes = packaged.reduce((sum, a) => sum + (a.sizeBytes ?? 0), 0);
  const note = placeholderNote(document.scenes.filter((s) => panoramas.get(s.id) === 'generated').map((s) => s.name));
  const set = (patch: Partial<ExportOptions>) => setOptions({ ...options, ...patch });

  return (
    <div className="page export-page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Export</p>
          <h1>Export</h1>
          <p className="lede">Package {document.name} into a self-contained static tour.</p>
        </div>
        <div className="page-actions">
          {session.hasHost && (
            <button
              type="button"
              className="btn"
              disabled={blocked}
              title="Build the tour and open it in your web browser, exactly as visitors will see it"
              onClick={() => void previewInBrowser(session, options)}
            >
              <ExternalLink size={16} /> Preview in browser
            </button>
          )}
          <button type="button" className="btn btn-primary" disabled={blocked} onClick={() => void buildExport(session, options)}>
            {busy ? <Loader2 size={16} className="spin" /> : <Package size={16} />} {busy ? 'Building...' : 'Build export'}
          </button>
        </div>
      </header>

      {noScenes && (
        <div className="alert alert-warning" role="alert">
          <AlertTriangle size={16} /> Add at least one scene before exporting
        </div>
      )}
      {!noScenes && messages.length > 0 && (
        <div className="alert alert-warning" role="alert">
          <AlertTriangle size={16} />
          <div>
            <strong>This project needs attention before it can export</strong>
            <ul>
              {messages.map((m, i) => (
                <li key={i}>{m}</li>
              ))}
            </ul>
          </div>
        </div>
      )}

      {!noScenes && warnings.length > 0 && (
        <div className="alert alert-warning" role="status" data-testid="export-warnings">
          <AlertTriangle size={16} />
          <div>
            <strong>Worth a look before you export</strong>
            <ul>
              {warnings.map((w, i) => (
                <li key={i}>{w}</li>
              ))}
            </ul>
          </div>
        </div>
      )}

      <PublishPanel options={options} documentBlocked={noScenes || messages.length > 0} />

      <div className="export-grid">
        <section className="card">
          <h2>Include in this export</h2>
          <p className="muted small">Welcome page follows your Settings.</p>
          <div className="option-row static">
            <span className="option-text">
              <span className="option-title">Welcome page</span>
              <span className="muted">Branded intro before the tour loads.</span>
            </span>
            <span className={`pill ${document.welcomePage?.enabled ? 'pill-on' : ''}`}>{document.welcomePage?.enabled ? 'On' : 'Off'}</span>
          </div>
          <OptionRow
            title="Remove the Orivex Studio badge"
            text={'Hides the small "Powered by Orivex Studio" credit in the corner of the tour.'}
            checked={options.removeBranding}
            onChange={(v) => set({ removeBranding: v })}
          />
          <OptionRow
            title="Optimize panoramas for fast loading"
            tag="Recommended"
            text="Smaller files, a sharp-enough version for phones, and a quick preview shown while each scene loads."
            checked={options.optimizeImages}
            onChange={(v) => set({ optimizeImages: v })}
          />
          {session.hasHost && (
            <OptionRow
              title="Also create a .zip"
              text="One file next to the export folder, ready to upload to your web host."
              checked={options.createZip}
              onChange={(v) => set({ createZip: v })}
            />
          )}
          <OptionRow
            title="Include VR Sync"
            text="Adds the multi-visitor VR Sync plug-in loader so a guide can lead visitors through the tour together."
            checked={options.includeVrSync}
            onChange={(v) => set({ includeVrSync: v })}
          />
        </section>

        <section className="card">
          <h2>Export summary</h2>
          <dl className="summary">
            <div>
              <dt>Scenes</dt>
              <dd data-testid="summary-scenes">{document.scenes.length}</dd>
            </div>
            <div>
              <dt>Assets</dt>
              <dd data-testid="summary-assets">{packaged.length}</dd>
            </div>
            <div>
              <dt>Estimated size</dt>
              <dd>{formatEstimatedSize(bytes)}</dd>
            </div>
            <div>
              <dt>Format</dt>
              <dd>Static HTML/JS/media</dd>
            </div>
          </dl>
          {note && <p className="note">{note}</p>}
        </section>
      </div>

      <section className="card callout">
        <button type="button" className="callout-toggle" aria-expanded={helpOpen} onClick={() => setHelpOpen(!helpOpen)}>
          {helpOpen ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
          <Server size={16} /> This must be served over http(s) — it can't just be double-clicked.
        </button>
        {helpOpen && (
          <div className="callout-body">
            <p>Browsers block a tour opened straight from the disk from loading its panoramas and libraries. Serve the export folder with any static web server:</p>
            <ol>
              <li>Upload the folder to your web host (any static hosting works: no server code is needed).</li>
              <li>
                Or, on your computer, open a terminal in the export folder and run <code>python3 -m http.server 8080</code>, then visit{' '}
                <code>http://localhost:8080/</code>.
              </li>
              <li>
                With Node.js installed, <code>npx serve .</code> in the folder does the same.
              </li>
            </ol>
          </div>
        )}
      </section>
    </div>
  );
}
