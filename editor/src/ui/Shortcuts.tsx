import { useEffect } from 'react';
import { Keyboard } from 'lucide-react';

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
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        onClose();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);
  return (
    <div className="modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="modal" role="dialog" aria-modal="true" aria-label="Keyboard shortcuts">
        <div className="modal-head">
          <span className="modal-icon">
            <Keyboard size={18} />
          </span>
          <h2>Keyboard shortcuts</h2>
        </div>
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
        <div className="modal-actions">
          <button type="button" className="btn" onClick={onClose} autoFocus>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
