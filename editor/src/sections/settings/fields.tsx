// Small form fields shared by the settings pages: each shows one value and reports a new one.

import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import type { AssetKind, TourAsset } from '../../model.ts';

export function Toggle({ label, hint, checked, onChange }: { label: string; hint?: string; checked: boolean; onChange: (value: boolean) => void }) {
  return (
    <label className="toggle-row">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span className="toggle-text">
        <span className="toggle-label">{label}</span>
        {hint && <span className="muted small">{hint}</span>}
      </span>
    </label>
  );
}

export function Choice<T extends string | number>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: ReadonlyArray<readonly [T, string]>;
  onChange: (value: T) => void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={String(value)} onChange={(e) => onChange(options.find(([v]) => String(v) === e.target.value)![0])}>
        {options.map(([v, text]) => (
          <option key={String(v)} value={String(v)}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

export function TextField({
  label,
  value,
  onChange,
  placeholder,
  multiline,
  note,
  problem,
  type,
}: {
  label: string;
  value: string | undefined;
  onChange: (value: string) => void;
  placeholder?: string;
  multiline?: boolean;
  note?: ReactNode;
  problem?: string | null;
  type?: string;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      {multiline ? (
        <textarea value={value ?? ''} placeholder={placeholder} rows={3} onChange={(e) => onChange(e.target.value)} />
      ) : (
        <input type={type ?? 'text'} value={value ?? ''} placeholder={placeholder} aria-invalid={problem ? true : undefined} onChange={(e) => onChange(e.target.value)} />
      )}
      {problem ? <span className="field-problem">{problem}</span> : note ? <span className="muted small">{note}</span> : null}
    </label>
  );
}

export function ColorField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="field color-field">
      <span>{label}</span>
      <span className="color-input">
        <input type="color" value={value} onChange={(e) => onChange(e.target.value)} aria-label={label} />
        <code>{value}</code>
      </span>
    </label>
  );
}

export function RangeField({
  label,
  value,
  min,
  max,
  step,
  suffix,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  suffix?: string;
  onChange: (value: number) => void;
}) {
  return (
    <label className="field">
      <span>
        {label} <span className="muted">{`${value}${suffix ?? ''}`}</span>
      </span>
      <input type="range" min={min} max={max} step={step ?? 1} value={value} onChange={(e) => onChange(Number(e.target.value))} />
    </label>
  );
}

/** A choice among the project's assets of some kinds; the empty choice (labelled `none`) means no asset. */
export function AssetChoice({
  label,
  value,
  assets,
  kinds,
  none,
  extra,
  onChange,
}: {
  label: string;
  value: string | undefined;
  assets: readonly TourAsset[];
  kinds: readonly AssetKind[];
  none: string;
  extra?: ReadonlyArray<readonly [string, string]>;
  onChange: (value: string) => void;
}) {
  const offered = assets.filter((a) => kinds.includes(a.kind));
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ''} onChange={(e) => onChange(e.target.value)}>
        <option value="">{none}</option>
        {extra?.map(([v, text]) => (
          <option key={v} value={v}>
            {text}
          </option>
        ))}
        {offered.map((a) => (
          <option key={a.id} value={a.id}>
            {a.name}
          </option>
        ))}
      </select>
    </label>
  );
}

export function Card({ title, children, wide }: { title: string; children: ReactNode; wide?: boolean }) {
  return (
    <section className={`card settings-card ${wide ? 'card-wide' : ''}`}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}

/**
 * A number typed freely and stored when the author leaves the field or presses Enter, so the stored
 * value's rules (rounding, clamping) do not fight the typing.
 */
export function NumberInput({ label, value, onCommit, min, max }: { label: string; value: number; onCommit: (value: number) => void; min?: number; max?: number }) {
  const [text, setText] = useState(String(value));
  useEffect(() => setText(String(value)), [value]);
  const commit = () => {
    const n = Number(text);
    if (text.trim() === '' || !Number.isFinite(n)) setText(String(value));
    else if (n !== value) onCommit(n);
    else setText(String(value));
  };
  return (
    <input
      type="number"
      aria-label={label}
      min={min}
      max={max}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => e.key === 'Enter' && commit()}
    />
  );
}
