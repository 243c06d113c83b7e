// The context menu of a hotspot over the panorama view: opened by the right button or the menu key on a
// marker, reachable by the keyboard (arrows, Home, End), closed by Escape, Tab or a press elsewhere.

import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Copy, Crosshair, Lock, Trash2, Unlock } from 'lucide-react';
import type { Hotspot } from '../../model.ts';
import { useEscapeKey } from '../../escapeKey.ts';
import { moveHotspotToView, setLocked } from '../../operations/hotspots.ts';
import { copyHotspot } from '../../operations/hotspotCopies.ts';
import { askToDeleteSelectedHotspot } from '../../session/deletions.ts';
import { ShortcutHint, useShortcutKeys } from '../../shared/ShortcutHint.tsx';
import type { EditorSession } from '../../session/session.ts';
import { useSession } from '../../shared/hooks.ts';
import { hotspotMenuItems, menuPlacement, nextMenuFocus, type HotspotMenuAction } from './hotspotMenu.ts';

export interface HotspotMenuRequest {
  hotspot: Hotspot;
  at: { x: number; y: number };
}

const ICONS: Record<HotspotMenuAction, typeof Copy> = { center: Crosshair, duplicate: Copy, lock: Lock, unlock: Unlock, delete: Trash2 };

function run(session: EditorSession, action: HotspotMenuAction, hotspotId: string): void {
  const sceneId = session.activeScene()?.id;
  if (!sceneId) return;
  const document = session.getState().document;
  if (action === 'center') session.apply(moveHotspotToView(document, sceneId, hotspotId, session.camera.get()));
  else if (action === 'duplicate') session.apply(copyHotspot(document, sceneId, hotspotId, sceneId));
  else if (action === 'lock' || action === 'unlock') session.apply(setLocked(document, sceneId, hotspotId, action === 'lock'));
  else {
    session.selectHotspot(hotspotId);
    void askToDeleteSelectedHotspot(session);
  }
}

/** Gives the keyboard back to the hotspot's marker, when it is still there. */
function focusMarker(hotspotId: string): void {
  document.querySelector<HTMLElement>(`.pano-marker-anchor [data-hotspot-id="${CSS.escape(hotspotId)}"]`)?.focus();
}

export function HotspotMenu({ request, onClose }: { request: HotspotMenuRequest; onClose: () => void }) {
  const session = useSession();
  const deleteKeys = useShortcutKeys('delete-hotspot');
  const menuRef = useRef<HTMLDivElement | null>(null);
  const items = hotspotMenuItems(request.hotspot);
  const [place, setPlace] = useState<{ left: number; top: number }>({ left: request.at.x, top: request.at.y });
  const hotspotId = request.hotspot.id;

  const close = useCallback(
    (returnFocus: boolean) => {
      onClose();
      if (returnFocus) focusMarker(hotspotId);
    },
    [onClose, hotspotId],
  );
  useEscapeKey(useCallback(() => close(true), [close]));

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    setPlace(menuPlacement(request.at, { width: menu.offsetWidth, height: menu.offsetHeight }, { width: window.innerWidth, height: window.innerHeight }));
    menu.querySelector<HTMLButtonElement>('[role="menuitem"]')?.focus();
  }, [request]);

  useLayoutEffect(() => {
    // A press anywhere outside the menu closes it.
    const onPress = (event: PointerEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) close(false);
    };
    window.addEventListener('pointerdown', onPress, true);
    return () => window.removeEventListener('pointerdown', onPress, true);
  }, [close]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...(menuRef.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]') ?? [])];
    if (event.key === 'Tab') {
      event.preventDefault();
      close(true);
      return;
    }
    const next = nextMenuFocus(event.key, buttons.indexOf(document.activeElement as HTMLButtonElement), buttons.length);
    if (next === null) return;
    event.preventDefault();
    event.stopPropagation();
    buttons[next]?.focus();
  };

  return (
    <div
      ref={menuRef}
      className="hotspot-menu"
      role="menu"
      aria-label={`Hotspot ${request.hotspot.label || ''}`.trim()}
      data-testid="hotspot-menu"
      style={{ left: place.left, top: place.top }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {items.map((item) => {
        const Icon = ICONS[item.action];
        // Deleting from the menu is what the Delete key does to the selected hotspot.
        const keys = item.action === 'delete' ? deleteKeys : null;
        return (
          <button
            key={item.action}
            type="button"
            role="menuitem"
            className={item.danger ? 'danger' : undefined}
            aria-keyshortcuts={keys?.join('+')}
            onClick={() => {
              close(item.action !== 'delete');
              run(session, item.action, hotspotId);
            }}
          >
            <Icon size={14} /> {item.label}
            <ShortcutHint keys={keys} />
          </button>
        );
      })}
    </div>
  );
}
