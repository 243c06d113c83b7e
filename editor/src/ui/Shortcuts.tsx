import { Keyboard } from 'lucide-react';
import { TextDialog } from '../shared/DialogLayer.tsx';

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

export function ShortcutsPanel({ onClose }: { onClose: () => void }) {
  const mod = isApplePlatform() ? '⌘' : 'Ctrl';
  const rows: Array<[string[], string]> = [
    [[mod, 'S'], 'Save the project'],
    [[mod, 'Z'], 'Undo the last change'],
    [[mod, 'Shift', 'Z'], 'Redo'],
    [['Delete'], 'Delete the selected hotspot'],
    [['Escape'], 'Cancel hotspot placement, or deselect the current hotspot'],
    [['?'], 'Show this shortcuts panel'],
  ];
  return (
    <TextDialog title="Keyboard shortcuts" icon={<Keyboard size={18} />} onClose={onClose} wide={false}>
      <table className="shortcut-table">
        <tbody>
          {rows.map(([keys, text]) => (
            <tr key={text}>
              <td>
                {keys.map((k) => (
                  <kbd key={k}>{k}</kbd>
                ))}
              </td>
              <td>{text}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </TextDialog>
  );
}
