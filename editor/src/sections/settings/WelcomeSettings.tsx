import type { TourDocument } from '../../model.ts';
import { isVideoPanoramaAsset, WELCOME_STYLE_DEFAULTS, WELCOME_THEME_IDS, welcomeOverlay, welcomeStyleDefaults, welcomeThemeId } from '../../model.ts';
import { setWelcomeFields } from '../../operations/settings.ts';
import { useSession } from '../../shared/hooks.ts';
import { AssetChoice, Card, Choice, RangeField, TextField, Toggle } from './fields.tsx';

const GLOBE_STYLES = new Set(['planet', 'showcase']);

/** The intro screen with a title and an Enter button, over the opening scene. */
export function WelcomeSettings({ document }: { document: TourDocument }) {
  const session = useSession();
  const page = document.welcomePage;
  const themeId = welcomeThemeId(page.themeId);
  const set = (changes: Parameters<typeof setWelcomeFields>[1]) => session.apply(setWelcomeFields(document, changes));
  const backgrounds = document.assets.filter((a) => a.kind === 'image' || (a.kind === 'panorama' && !isVideoPanoramaAsset(a)));
  return (
    <div className="card-grid">
      <Card title="Welcome page">
        <Toggle label="Show a welcome page before the tour" checked={page.enabled} onChange={(v) => set({ enabled: v })} />
        <div className="field">
          <span>Style</span>
          <div className="style-list" role="radiogroup" aria-label="Welcome style">
            {WELCOME_THEME_IDS.map((id) => (
              <button key={id} type="button" role="radio" aria-checked={id === themeId} className={`style-option ${id === themeId ? 'on' : ''}`} onClick={() => set({ themeId: id })}>
                <strong>{WELCOME_STYLE_DEFAULTS[id].label}</strong>
                <span className="muted small">{WELCOME_STYLE_DEFAULTS[id].description}</span>
              </button>
            ))}
          </div>
        </div>
        <Choice
          label="Layout"
          value={page.layout}
          options={[
            ['center', 'Centered'],
            ['left', 'Left-aligned'],
            ['card', 'Card'],
          ]}
          onChange={(v) => set({ layout: v })}
        />
      </Card>
      <Card title="Texts">
        <TextField label="Eyebrow" value={page.eyebrow} placeholder="A brand or place name" onChange={(v) => set({ eyebrow: v })} />
        <TextField label="Highlight" value={page.highlight} onChange={(v) => set({ highlight: v })} />
        <TextField label="Title" value={page.title} placeholder={document.name || 'Welcome'} onChange={(v) => set({ title: v })} />
        <TextField label="Subtitle" value={page.subtitle} onChange={(v) => set({ subtitle: v })} />
        <TextField label="Button text" value={page.buttonLabel} placeholder="Enter Tour" onChange={(v) => set({ buttonLabel: v })} />
        <Toggle
          label="Watch the guided tour button"
          hint="Shown only while the guided tour is on and has stops."
          checked={page.guidedTourButton}
          onChange={(v) => set({ guidedTourButton: v })}
        />
      </Card>
      <Card title="Background and logo">
        <AssetChoice
          label={GLOBE_STYLES.has(themeId) ? 'Picture of the globe' : 'Own background'}
          value={page.backgroundAssetId}
          assets={backgrounds}
          kinds={['image', 'panorama']}
          none="Opening scene"
          onChange={(v) => set({ backgroundAssetId: v })}
        />
        {(!page.backgroundAssetId || GLOBE_STYLES.has(themeId)) && (
          <Toggle label="Turn the background slowly" checked={page.rotateBackground} onChange={(v) => set({ rotateBackground: v })} />
        )}
        <RangeField label="Soft focus" value={page.blur} min={0} max={12} onChange={(v) => set({ blur: v })} />
        <RangeField label="Background darkness" value={welcomeOverlay(page)} min={0} max={90} step={5} suffix="%" onChange={(v) => set({ overlay: v })} />
        {page.overlay !== undefined && page.overlay !== welcomeStyleDefaults(themeId).overlay && (
          <button type="button" className="link-btn" onClick={() => set({ overlay: null })}>
            Use the style's darkness ({welcomeStyleDefaults(themeId).overlay}%)
          </button>
        )}
        <AssetChoice
          label="Logo"
          value={page.logoAssetId}
          assets={document.assets}
          kinds={['image', 'panorama']}
          none="Tour logo"
          extra={[['none', 'No logo']]}
          onChange={(v) => set({ logoAssetId: v })}
        />
        <Choice
          label="Logo size"
          value={page.logoSize}
          options={[
            ['small', 'Small'],
            ['medium', 'Medium'],
            ['large', 'Large'],
          ]}
          onChange={(v) => set({ logoSize: v })}
        />
      </Card>
    </div>
  );
}
