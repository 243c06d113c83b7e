import { useEffect, useState, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import { AlertTriangle, Check, Code, Copy, Download, ExternalLink, Globe, Loader2, MessageCircle, QrCode, WifiOff } from 'lucide-react';
import type { ExportOptions } from '../../export/options.ts';
import { offerDownload } from '../../platform/browserFiles.ts';
import { openExternal } from '../../session/external.ts';
import { useSession, useTourDocument } from '../../shared/hooks.ts';
import type { PublishController } from '../../publish/controller.ts';
import { CONSENT_TEXT, LINK_INPUT_MAX_LENGTH, panelView, suggestedLinkName } from '../../publish/panel.ts';
import type { PanelView, ShareArea } from '../../publish/panel.ts';
import { publishControllerOf } from '../../publish/sessionController.ts';
import { embedCode, qrFileName, qrPng, qrSvg, whatsappLink } from '../../publish/share.ts';

const COPIED_MS = 1800;

/** A button that copies a text; its content is told for a moment that it was copied. */
function CopyButton({ text, className, children }: { text: string; className: string; children: (copied: boolean) => ReactNode }) {
  const session = useSession();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
    } catch {
      session.setStatus("Couldn't copy - select the text and copy it instead");
    }
  };
  return (
    <button type="button" className={className} onClick={() => void copy()}>
      {children(copied)}
    </button>
  );
}

function QrPanel({ url, slug }: { url: string; slug: string | undefined }) {
  const session = useSession();
  const download = async () => {
    try {
      offerDownload(qrFileName(slug), await qrPng(url));
    } catch (error) {
      session.setStatus(error instanceof Error ? error.message : 'Could not save the QR code');
    }
  };
  return (
    <div className="qr-panel" data-testid="qr-panel">
      <div className="qr-code" data-testid="qr-code" dangerouslySetInnerHTML={{ __html: qrSvg(url) }} />
      <div>
        <p className="option-title">Scan to open the tour</p>
        <p className="muted">Print it on brochures, signs or business cards.</p>
        <button type="button" className="btn" onClick={() => void download()}>
          <Download size={16} /> Download PNG
        </button>
      </div>
    </div>
  );
}

function ShareCards({ share, controller }: { share: ShareArea; controller: PublishController }) {
  const session = useSession();
  const document = useTourDocument();
  const [qrOpen, setQrOpen] = useState(false);
  const open = (url: string, failure: string) => openExternal(session.host, url).catch(() => session.setStatus(failure));
  const slug = controller.record()?.slug;
  return (
    <div className="share-area" data-testid="share-area">
      <div className="share-link">
        <input readOnly value={share.url} aria-label="Your tour's link" onFocus={(e) => e.target.select()} />
        <CopyButton text={share.url} className="btn">
          {(copied) => (copied ? <><Check size={16} /> Copied</> : <><Copy size={16} /> Copy link</>)}
        </CopyButton>
        <button
          type="button"
          className="btn"
          disabled={!share.canOpen}
          title={share.canOpen ? undefined : 'Needs internet'}
          onClick={() => void open(share.url, "Couldn't open your browser - copy the link and paste it into the browser instead")}
        >
          <ExternalLink size={16} /> Open
        </button>
      </div>
      <div className="share-cards">
        <button
          type="button"
          className="share-card"
          onClick={() => void open(whatsappLink(document.name ?? '', share.url), "Couldn't open your browser - copy the link and paste it into the browser instead")}
        >
          <MessageCircle size={18} /> <span className="option-title">WhatsApp</span> <span className="muted">Send the link</span>
        </button>
        <button type="button" className="share-card" aria-expanded={qrOpen} onClick={() => setQrOpen(!qrOpen)}>
          <QrCode size={18} /> <span className="option-title">QR code</span> <span className="muted">For print and signs</span>
        </button>
        <CopyButton className="share-card" text={embedCode(share.url)}>
          {(copied) => (
            <>
              {copied ? <Check size={18} /> : <Code size={18} />} <span className="option-title">Embed code</span>{' '}
              <span className="muted">{copied ? 'Copied' : 'Put it on a website'}</span>
            </>
          )}
        </CopyButton>
      </div>
      {qrOpen && <QrPanel url={share.url} slug={slug} />}
      {share.canTakeOffline && (
        <button type="button" className="btn btn-quiet-danger" onClick={() => void controller.takeOffline()}>
          Take offline
        </button>
      )}
    </div>
  );
}

function ProgressLine({ progress }: { progress: NonNullable<PanelView['progress']> }) {
  return (
    <div className="publish-progress" data-testid="publish-progress">
      <span>{progress.label}...</span>
      <div className={`progress-track ${progress.fraction === null ? 'indeterminate' : ''}`}>
        <div className="progress-fill" style={{ width: progress.fraction === null ? undefined : `${Math.round(progress.fraction * 100)}%` }} />
      </div>
    </div>
  );
}

/** "Publish online": get a link to the tour, keep it up to date, share it, take it offline. */
export function PublishPanel({ options, documentBlocked }: { options: ExportOptions; documentBlocked: boolean }) {
  const session = useSession();
  const document = useTourDocument();
  const controller = publishControllerOf(session);
  const status = useSyncExternalStore(controller.state.subscribe, controller.state.get);
  const [linkName, setLinkName] = useState(() => suggestedLinkName(document));
  const [consent, setConsent] = useState(false);
  // The service is asked while the panel is shown; closing the page stops the reconnection.
  useEffect(() => {
    void controller.open();
    return () => controller.stop();
  }, [controller]);

  const record = controller.record(document);
  const { information, warning } = controller.tourFacts(record);
  const view = panelView({ document, record, information, warning, status, server: controller.server, documentBlocked, linkName, consent });
  const fileOptions = { optimizeImages: options.optimizeImages, removeBranding: options.removeBranding };

  return (
    <section className="card publish-card" data-testid="publish-panel" data-state={view.state}>
      <p className="eyebrow">
        <Globe size={13} /> Publish online {view.livePill && <span className="pill pill-on">Live</span>}
      </p>
      <h2>{view.title}</h2>
      {view.line && <p className="muted">{view.line}</p>}
      {view.warning && (
        <div className="alert alert-warning" role="alert">
          <AlertTriangle size={16} /> {view.warning}
        </div>
      )}
      {view.notice && (
        <div className="publish-notice" data-testid="publish-notice">
          <WifiOff size={16} />
          <span>
            <strong>{view.notice.lead}</strong>
            {view.notice.text}
          </span>
          <button type="button" className="btn" onClick={() => void controller.reconnect()}>
            {view.notice.button}
          </button>
        </div>
      )}
      {view.linkField && (
        <>
          <label className="field publish-link">
            <span>Your link</span>
            <span className="link-input">
              <span className="muted">{view.linkField.prefix}</span>
              <input value={linkName} maxLength={LINK_INPUT_MAX_LENGTH} onChange={(e) => setLinkName(e.target.value)} />
              <span className="link-code" title="A short random code is added so your link is unique">
                -•••••
              </span>
            </span>
          </label>
          {view.linkField.problem ? <p className="field-problem">{view.linkField.problem}</p> : <p className="muted small">{view.linkField.hint}</p>}
          <label className="consent">
            <input type="checkbox" checked={consent} onChange={(e) => setConsent(e.target.checked)} /> {CONSENT_TEXT}
          </label>
        </>
      )}
      {view.progress && <ProgressLine progress={view.progress} />}
      {view.error && (
        <p className="field-problem" role="alert">
          {view.error}
        </p>
      )}
      {view.changesNote && <p className="note">{view.changesNote}</p>}
      {view.button && (
        <div className="publish-actions">
          <button
            type="button"
            className={`btn ${view.button.primary ? 'btn-primary' : ''}`}
            disabled={!view.button.enabled}
            onClick={() => void controller.publish(linkName, fileOptions)}
          >
            {status.running && status.progress ? <Loader2 size={16} className="spin" /> : <Globe size={16} />} {view.button.label}
          </button>
          {view.blocker && <span className="muted small">{view.blocker}</span>}
        </div>
      )}
      {view.share && <ShareCards share={view.share} controller={controller} />}
    </section>
  );
}
