import { Box, FileText, Image as ImageIcon, Info, Landmark, Link, Music, Navigation, Type, Video } from 'lucide-react';
import type { MediaHotspotType } from '../../model.ts';
import type { PlainPlacementKind } from '../../operations/placement.ts';
import { placeMedia } from '../../session/hotspotFiles.ts';
import { startPlacement } from '../../session/placement.ts';
import { useActiveScene, useSession, useUi } from '../../shared/hooks.ts';

type PaletteKind = PlainPlacementKind | MediaHotspotType;

/** The hotspot tools, in the order the author meets them. */
export const PALETTE: ReadonlyArray<{ kind: PaletteKind; name: string; hint: string; icon: typeof Info }> = [
  { kind: 'navigation', name: 'Navigate', hint: 'A way to another scene', icon: Navigation },
  { kind: 'info', name: 'Info', hint: 'A popup with text (and an optional 3D view)', icon: Info },
  { kind: 'image', name: 'Image', hint: 'Shows a photo or picture', icon: ImageIcon },
  { kind: 'video', name: 'Video', hint: 'Plays a video', icon: Video },
  { kind: 'landmark', name: 'Landmark', hint: 'A name on a pole marking a place - a building, a road, a view. No click needed', icon: Landmark },
  { kind: 'link', name: 'Link', hint: 'Opens a website', icon: Link },
  { kind: 'text', name: 'Text', hint: 'Words written on the scene, like a sign', icon: Type },
  { kind: 'audio', name: 'Audio', hint: 'Plays a sound or voice clip', icon: Music },
  { kind: 'object', name: '3D Object', hint: 'A 3D model visitors can turn around', icon: Box },
  { kind: 'document', name: 'Document', hint: 'Shows a PDF', icon: FileText },
];

const PLAIN_KINDS: readonly string[] = ['navigation', 'info', 'text', 'link', 'landmark'];

/** Starts placing a hotspot of a kind; media kinds ask for their file first. */
export function startPaletteItem(session: ReturnType<typeof useSession>, kind: PaletteKind): void {
  if (PLAIN_KINDS.includes(kind)) startPlacement(session, { kind: kind as PlainPlacementKind });
  else void placeMedia(session, kind as MediaHotspotType);
}

export function HotspotPalette() {
  const session = useSession();
  const hasScene = useActiveScene() !== null;
  const pending = useUi((ui) => ui.placement?.kind ?? null);
  return (
    <div className="hotspot-palette" role="toolbar" aria-label="Add hotspot" data-testid="hotspot-palette">
      {PALETTE.map(({ kind, name, hint, icon: Icon }) => (
        <button
          key={kind}
          type="button"
          className={`palette-item ${pending === kind ? 'on' : ''}`}
          disabled={!hasScene}
          title={hint}
          aria-pressed={pending === kind}
          onClick={() => startPaletteItem(session, kind)}
        >
          <Icon size={15} />
          <span>{name}</span>
        </button>
      ))}
    </div>
  );
}
