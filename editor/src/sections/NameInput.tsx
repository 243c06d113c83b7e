// A name field that holds what the author types. Each keystroke is still applied at once (the view and
// the lists follow the typing), but the rule that turns an empty name into a default name only shows
// once the author leaves the field or presses Enter: until then the field keeps the typed text.

import { useState } from 'react';
import type { InputHTMLAttributes } from 'react';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'defaultValue'>;

export function NameInput({ value, onChange, onBlur, onKeyDown, ...rest }: InputProps & { value: string; onChange: (text: string) => void }) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      {...rest}
      value={draft ?? value}
      onChange={(e) => {
        setDraft(e.target.value);
        onChange(e.target.value);
      }}
      onBlur={(e) => {
        setDraft(null);
        onBlur?.(e);
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter') setDraft(null);
        onKeyDown?.(e);
      }}
    />
  );
}

export function NameField({ label, value, onChange }: { label: string; value: string; onChange: (text: string) => void }) {
  return (
    <label className="field">
      <span>{label}</span>
      <NameInput value={value} onChange={onChange} />
    </label>
  );
}
