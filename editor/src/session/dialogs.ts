// Modal questions the session asks the author. The workspace renders the open request; tests answer it.

export type ButtonTone = 'default' | 'primary' | 'danger';

export interface DialogButton {
  id: string;
  label: string;
  tone?: ButtonTone;
}

export interface PromptField {
  label: string;
  suggestion: string;
  /** A problem that keeps the prompt from being confirmed, for the value as it will be taken. */
  problem?: (value: string) => string | null;
}

export interface DialogRequest {
  title: string;
  message?: string;
  buttons: DialogButton[];
  /** The answer of Escape and of a click outside the dialog. */
  cancelId: string;
  /** The button focused when the dialog opens (else the last one). */
  focusId?: string;
  prompt?: PromptField;
  icon?: 'warning' | 'question' | 'info' | 'danger';
}

export interface DialogAnswer {
  id: string;
  value?: string;
}

/** One dialog at a time; a second request waits for the first to be answered. */
export class DialogQueue {
  private queue: Array<{ request: DialogRequest; resolve: (answer: DialogAnswer) => void }> = [];
  private listeners = new Set<() => void>();

  get current(): DialogRequest | null {
    return this.queue[0]?.request ?? null;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  ask(request: DialogRequest): Promise<DialogAnswer> {
    return new Promise((resolve) => {
      this.queue.push({ request, resolve });
      this.listeners.forEach((l) => l());
    });
  }

  answer(answer: DialogAnswer): void {
    const first = this.queue.shift();
    if (!first) return;
    first.resolve(answer);
    this.listeners.forEach((l) => l());
  }

  cancel(): void {
    const current = this.current;
    if (current) this.answer({ id: current.cancelId });
  }

  /** A yes/no question; true when the confirm button was chosen. */
  async confirm(title: string, message: string, confirmLabel: string, tone: ButtonTone = 'primary'): Promise<boolean> {
    const answer = await this.ask({
      title,
      message,
      buttons: [
        { id: 'cancel', label: 'Cancel' },
        { id: 'confirm', label: confirmLabel, tone },
      ],
      cancelId: 'cancel',
      icon: tone === 'danger' ? 'danger' : 'question',
    });
    return answer.id === 'confirm';
  }

  /** A text prompt; the value as taken (trimmed, else the suggestion), or null when cancelled. */
  async prompt(title: string, field: PromptField, confirmLabel: string): Promise<string | null> {
    const answer = await this.ask({
      title,
      buttons: [
        { id: 'cancel', label: 'Cancel' },
        { id: 'confirm', label: confirmLabel, tone: 'primary' },
      ],
      cancelId: 'cancel',
      prompt: field,
    });
    if (answer.id !== 'confirm') return null;
    return promptValue(answer.value ?? '', field.suggestion);
  }
}

/** The typed text trimmed, or the suggestion when nothing was typed. */
export function promptValue(typed: string, suggestion: string): string {
  return typed.trim() || suggestion;
}
