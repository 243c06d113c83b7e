// Small labelled inputs shared by the property panes.

import type { ReactNode } from 'react';

export function TextField(props: { label: string; value: string; onChange: (value: string) => void; placeholder?: string; maxLength?: number; multiline?: boolean }) {
  const { label, value, onChange, placeholder, maxLength, multiline } = props;
  return (
    <label className="field">
      <span>{label}</span>
      {multiline ? (
        <textarea value={value} maxLength={maxLength} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
      ) : (
        <input value={value} maxLength={maxLength} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
      )}
    </label>
  );
}

/** A number that is written once it reads as a number (an emptied field writes nothing). */
export function NumberField(props: { label: string; value: number; onChange: (value: number) => void; min?: number; max?: number; step?: number }) {
  const { label, value, onChange, min, max, step } = props;
  return (
    <label className="field">
      <span>{label}</span>
      <input
        type="number"
        value={value}
        min={min}
        max={max}
        step={step}
        onChange={(e) => {
          const n = e.target.valueAsNumber;
          if (Number.isFinite(n)) onChange(n);
        }}
      />
    </label>
  );
}

export function RangeField(props: { label: string; value: number; onChange: (value: number) => void; min: number; max: number; step?: number; shown?: string }) {
  const { label, value, onChange, min, max, step, shown } = props;
  return (
    <label className="field">
      <span>
        {label} {shown ?? value}
      </span>
      <input type="range" value={value} min={min} max={max} step={step ?? 1} onChange={(e) => onChange(e.target.valueAsNumber)} />
    </label>
  );
}

export function ColorField(props: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="field">
      <span>{props.label}</span>
      <input type="color" value={props.value} onChange={(e) => props.onChange(e.target.value)} />
    </label>
  );
}

export function SelectField<T extends string>(props: { label: string; value: T; options: ReadonlyArray<readonly [T, string]>; onChange: (value: T) => void }) {
  return (
    <label className="field">
      <span>{props.label}</span>
      <select value={props.value} onChange={(e) => props.onChange(e.target.value as T)}>
        {props.options.map(([value, text]) => (
          <option key={value} value={value}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

export function CheckField(props: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check">
      <input type="checkbox" checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      <span>{props.label}</span>
    </label>
  );
}

export function FieldNote({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="field">
      <span>{label}</span>
      <div className="field-value">{children}</div>
    </div>
  );
}
