import type { ContactLinkKind, ContactSettings, TourDocument } from '../../model.ts';
import { CONTACT_FIELD_TEXTS, CONTACT_LINK_KINDS, contactLinkFor, mergeViewerDefaults } from '../../model.ts';
import { setViewerFields, withContactField } from '../../operations/settings.ts';
import { useSession } from '../../shared/hooks.ts';
import { FileText, ImagePlus } from 'lucide-react';
import { importBrochure, importContactPictures } from '../../import/pipeline.ts';
import { BROCHURE_FILTER, MEDIA_FILTERS } from '../../import/kinds.ts';
import { pickMediaFiles } from '../../import/picked.ts';
import { AssetChoice, Card, Choice, TextField, Toggle } from './fields.tsx';

const PLACEHOLDERS: Record<ContactLinkKind, string> = {
  phone: '+1 555 010 2030',
  whatsapp: '+44 7700 900123',
  email: 'hello@example.com',
  location: '1 Harbour Road, Bristol',
  website: 'example.com',
};

/** The message under a contact field: nothing when empty, the hint when it links, else what is wrong. */
export function contactFieldNote(kind: ContactLinkKind, contact: ContactSettings): { hint?: string; problem?: string } {
  const text = contact[kind];
  if (!text || !text.trim()) return {};
  return contactLinkFor(kind, text, contact.whatsappMessage) ? { hint: CONTACT_FIELD_TEXTS[kind].hint } : { problem: CONTACT_FIELD_TEXTS[kind].invalid };
}

/** The slim bar of contact buttons on one side of the tour. */
export function ContactPage({ document }: { document: TourDocument }) {
  const session = useSession();
  const contact = mergeViewerDefaults(document.viewer).contact;
  const store = <K extends keyof ContactSettings>(key: K, value: ContactSettings[K]) =>
    session.apply(setViewerFields(document, { contact: withContactField(contact, key, value) }));
  const gallery = contact.galleryAssetIds ?? [];
  const pictures = document.assets.filter((a) => a.kind === 'image');
  const toggleGallery = (id: string, on: boolean) => {
    const next = on ? [...gallery, id] : gallery.filter((g) => g !== id);
    store('galleryAssetIds', next.length ? next : undefined);
  };
  return (
    <div className="card-grid">
      <Card title="Contact bar">
        <Toggle label="Show the contact bar" checked={contact.enabled} onChange={(v) => store('enabled', v)} />
        <Choice
          label="Side"
          value={contact.side}
          options={[
            ['right', 'Right'],
            ['left', 'Left'],
          ]}
          onChange={(v) => store('side', v)}
        />
        <Toggle label="Home button" hint="Takes visitors back to the start scene." checked={contact.home} onChange={(v) => store('home', v)} />
      </Card>
      <Card title="Contact links">
        {CONTACT_LINK_KINDS.map((kind) => {
          const note = contactFieldNote(kind, contact);
          return (
            <div key={kind}>
              <TextField
                label={CONTACT_FIELD_TEXTS[kind].label}
                value={contact[kind]}
                placeholder={PLACEHOLDERS[kind]}
                note={note.hint}
                problem={note.problem}
                onChange={(v) => store(kind, v)}
              />
              {kind === 'whatsapp' && contact.whatsapp && (
                <TextField label="First message (optional)" value={contact.whatsappMessage} onChange={(v) => store('whatsappMessage', v)} />
              )}
            </div>
          );
        })}
      </Card>
      <Card title="Gallery and brochure">
        <div className="field">
          <span>Gallery pictures</span>
          {pictures.length === 0 && <span className="muted small">Add pictures in Assets to show a gallery.</span>}
          {pictures.map((a) => (
            <Toggle key={a.id} label={a.name} checked={gallery.includes(a.id)} onChange={(v) => toggleGallery(a.id, v)} />
          ))}
        </div>
        <AssetChoice label="Brochure" value={contact.brochureAssetId} assets={document.assets} kinds={['document']} none="No brochure" onChange={(v) => store('brochureAssetId', v)} />
        <div className="button-row">
          <button type="button" className="btn btn-small" onClick={() => void pickMediaFiles(MEDIA_FILTERS.image, true).then((files) => importContactPictures(session, files))}>
            <ImagePlus size={14} /> Add pictures
          </button>
          <button type="button" className="btn btn-small" onClick={() => void pickMediaFiles(BROCHURE_FILTER, false).then((files) => importBrochure(session, files))}>
            <FileText size={14} /> Add brochure
          </button>
        </div>
      </Card>
    </div>
  );
}
