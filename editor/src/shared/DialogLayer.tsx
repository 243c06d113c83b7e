import { useCallback, useRef, useState, useSyncExternalStore } from 'react';
import { AlertTriangle, HelpCircle, Info, Trash2 } from 'lucide-react';
import type { DialogQueue, DialogRequest } from '../session/dialogs.ts';
import { promptValue } from '../session/dialogs.ts';
import { useEscapeKey } from '../escapeKey.ts';
import { useModalFocus } from '../modalFocus.ts';

const ICONS = { warning: AlertTriangle, question: HelpCircle, info: Info, danger: Trash2 };

/** Renders the session's open question as a modal dialog. */
export function DialogLayer({ queue }: { queue: DialogQueue }) {
  const request = useSyncExternalStore(
    (l) => queue.subscribe(l),
    () => queue.current,
  );
  if (!request) return null;
  return <ModalDialog key={requestKey(request)} request={request} queue={queue} />;
}

let counter = 0;
const keys = new WeakMap<DialogRequest, number>();
function requestKey(request: DialogRequest): number {
  if (!keys.has(request)) keys.set(request, ++counter);
  return keys.get(request)!;
}

function ModalDialog({ request, queue }: { request: DialogRequest; queue: DialogQueue }) {
  const [value, setValue] = useState('');
  const focusRef = useRef<HTMLButtonElement | null>(null);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const prompt = request.prompt;
  const problem = prompt?.problem ? prompt.problem(promptValue(value, prompt.suggestion)) : null;
  // A question with a destructive choice opens on the safe one, so Enter never deletes by accident.
  const destructive = request.buttons.some((b) => b.tone === 'danger');
  const focusId = request.focusId ?? (destructive ? request.cancelId : request.buttons[request.buttons.length - 1]?.id);
  const Icon = ICONS[request.icon ?? (prompt ? 'question' : 'info')];

  const dialogRef = useRef<HTMLDivElement | null>(null);
  useModalFocus(dialogRef, prompt ? inputRef : focusRef);

  useEscapeKey(
    useCallback(
      (event: KeyboardEvent) => {
        event.preventDefault();
        queue.cancel();
      },
      [queue],
    ),
  );

  const choose = (id: string) => {
    const isConfirm = id !== request.cancelId;
    if (prompt && isConfirm && problem) return;
    queue.answer({ id, value });
  };

  return (
    <div className="modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && queue.cancel()}>
      <div ref={dialogRef} className="modal" role="dialog" aria-modal="true" aria-labelledby="modal-title" tabIndex={-1}>
        <div className="modal-head">
          <span className={`modal-icon ${request.icon ?? ''}`}>
            <Icon size={18} />
          </span>
          <h2 id="modal-title">{request.title}</h2>
        </div>
        {request.message && <p className="modal-message">{request.message}</p>}
        {prompt && (
          <form
            className="modal-field"
            onSubmit={(e) => {
              e.preventDefault();
              choose(request.buttons[request.buttons.length - 1].id);
            }}
          >
            <label>
              <span>{prompt.label}</span>
              <input
                ref={inputRef}
                value={value}
                placeholder={prompt.suggestion}
                onChange={(e) => setValue(e.target.value)}
                aria-invalid={problem ? true : undefined}
              />
            </label>
            {problem && <p className="field-problem">{problem}</p>}
          </form>
        )}
        <div className="modal-actions">
          {request.buttons.map((button) => (
            <button
              key={button.id}
              type="button"
              ref={button.id === focusId ? focusRef : undefined}
              className={`btn ${button.tone === 'primary' ? 'btn-primary' : button.tone === 'danger' ? 'btn-danger' : ''}`}
              disabled={Boolean(prompt && button.id !== request.cancelId && problem)}
              onClick={() => choose(button.id)}
            >
              {button.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

/** A modal dialog with a title and a Close button (What's new, Third-party notices, shortcuts). */
export function TextDialog({
  title,
  icon,
  onClose,
  wide = true,
  children,
}: {
  title: string;
  icon: React.ReactNode;
  onClose: () => void;
  wide?: boolean;
  children: React.ReactNode;
}) {
  useEscapeKey(onClose);
  const dialogRef = useRef<HTMLDivElement | null>(null);
  const closeRef = useRef<HTMLButtonElement | null>(null);
  useModalFocus(dialogRef, closeRef);
  return (
    <div className="modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={dialogRef} className={wide ? 'modal modal-wide' : 'modal'} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        <div className="modal-head">
          <span className="modal-icon">{icon}</span>
          <h2>{title}</h2>
        </div>
        <div className="modal-body">{children}</div>
        <div className="modal-actions">
          <button ref={closeRef} type="button" className="btn" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
