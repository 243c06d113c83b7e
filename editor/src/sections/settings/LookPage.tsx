import type { TourDocument } from '../../model.ts';
import { FONT_STACKS, mergeViewerDefaults } from '../../model.ts';
import { setThemeFields, setViewerFields, setVrHudFields } from '../../operations/settings.ts';
import { useSession } from '../../shared/hooks.ts';
import { AssetChoice, Card, Choice, ColorField } from './fields.tsx';

/** Brand colours, logo and fonts of the tour. */
export function LookPage({ document }: { document: TourDocument }) {
  const session = useSession();
  const viewer = mergeViewerDefaults(document.viewer);
  return (
    <div className="card-grid">
      <Card title="Brand colours">
        <ColorField label="Primary colour" value={document.theme.primaryColor} onChange={(v) => session.apply(setThemeFields(document, { primaryColor: v }))} />
        <ColorField label="Secondary colour" value={document.theme.secondaryColor} onChange={(v) => session.apply(setThemeFields(document, { secondaryColor: v }))} />
        <ColorField label="Accent colour" value={document.theme.accentColor} onChange={(v) => session.apply(setThemeFields(document, { accentColor: v }))} />
      </Card>
      <Card title="Logo and type">
        <AssetChoice
          label="Tour logo"
          value={document.theme.logoAssetId}
          assets={document.assets}
          kinds={['image']}
          none="No logo"
          onChange={(v) => session.apply(setThemeFields(document, { logoAssetId: v }))}
        />
        <Choice
          label="Logo position"
          value={viewer.logoPosition}
          options={[
            ['header', 'Next to the tour title'],
            ['bottom-right', 'Bottom-right corner'],
          ]}
          onChange={(v) => session.apply(setViewerFields(document, { logoPosition: v }))}
        />
        <Choice
          label="Font"
          value={viewer.fontStyle}
          options={[
            ['modern', 'Modern'],
            ['classic', 'Classic'],
            ['rounded', 'Rounded'],
          ]}
          onChange={(v) => session.apply(setViewerFields(document, { fontStyle: v }))}
        />
        <p className="font-sample" style={{ fontFamily: FONT_STACKS[viewer.fontStyle] }}>
          {document.name}
        </p>
        <Choice
          label="Look on a first visit"
          value={viewer.defaultTheme}
          options={[
            ['dark', 'Dark'],
            ['light', 'Light'],
          ]}
          onChange={(v) => session.apply(setViewerFields(document, { defaultTheme: v }))}
        />
      </Card>
    </div>
  );
}

/** Where the look-down menu bar sits in a VR headset. */
export function VrMenuPage({ document }: { document: TourDocument }) {
  const session = useSession();
  return (
    <div className="card-grid">
      <Card title="VR menu position">
        <Choice
          label="Direction"
          value={document.vrHud.side}
          options={[
            ['right', 'Slightly right'],
            ['left', 'Slightly left'],
          ]}
          onChange={(v) => session.apply(setVrHudFields(document, { side: v }))}
        />
        <Choice
          label="Height"
          value={document.vrHud.height}
          options={[
            ['upper', 'Just below eye level'],
            ['center', 'Lower (default)'],
            ['lower', 'Near the floor'],
          ]}
          onChange={(v) => session.apply(setVrHudFields(document, { height: v }))}
        />
      </Card>
    </div>
  );
}
