import { Keyboard } from 'lucide-react';
import { TextDialog } from '../shared/DialogLayer.tsx';
import { chordKeys } from '../shared/shortcutTable.ts';
import type { ShortcutAction } from '../shared/shortcutTable.ts';

export const isApplePlatform = () => /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);

/** True when a key press belongs to a text field rather than to the workspace. */
export function isTypingTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  if (el.isContentEditable) return true;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (tag === 'input') {
    const type = ((el as HTMLInputElement).type || 'text').toLowerCase();
    return !['checkbox', 'radio', 'button', 'color'].includes(type);
  }
  return false;
}

export function ShortcutsPanel({ actions, apple, onClose }: { actions: readonly ShortcutAction[]; apple: boolean; onClose: () => void }) {
  return (
    <TextDialog title="Keyboard shortcuts" icon={<Keyboard size={18} />} onClose={onClose} wide={false}>
      <table className="shortcut-table">
        <tbody>
          {actions.map((action) => (
            <tr key={action.id}>
              <td>
                {chordKeys(action.keys[0]!, apple).map((k) => (
                  <kbd key={k}>{k}</kbd>
                ))}
              </td>
              <td>{action.label}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </TextDialog>
  );
}
