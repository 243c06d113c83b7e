import { useEffect, useRef, useState } from 'react';
import { CheckCircle2, Circle, ListChecks } from 'lucide-react';
import { checklistSteps } from '../session/checklist.ts';
import type { ChecklistStepId } from '../session/checklist.ts';
import { useSession, useTourDocument, useUi } from '../shared/hooks.ts';
import { usePanoramaStates } from '../shared/panoramaStates.ts';

/** The "Getting started" pill and its panel of steps. */
export function Checklist({ onStep }: { onStep: (id: ChecklistStepId) => void }) {
  const session = useSession();
  const document = useTourDocument();
  useUi((ui) => ui.outsideRevision);
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement | null>(null);
  const flags = session.settings.onboarding(document.id);
  const panoramas = usePanoramaStates(document);
  const steps = checklistSteps(document, flags, session.hasHost, (scene) => panoramas.get(scene.id) ?? 'pending');
  const done = steps.filter((s) => s.done).length;
  const next = steps.find((s) => !s.done);
  useEffect(() => {
    if (!open) return;
    const close = (e: MouseEvent) => ref.current && !ref.current.contains(e.target as Node) && setOpen(false);
    window.addEventListener('mousedown', close);
    return () => window.removeEventListener('mousedown', close);
  }, [open]);
  if (flags.dismissed || done === steps.length) return null;
  return (
    <div className="checklist" ref={ref}>
      <button type="button" className="pill-btn" aria-expanded={open} onClick={() => setOpen(!open)}>
        <ListChecks size={15} /> Getting started
        <span className="pill-count">
          {done}/{steps.length}
        </span>
      </button>
      {open && (
        <div className="popover checklist-panel">
          <div className="progress-track">
            <div className="progress-fill" style={{ width: `${(done / steps.length) * 100}%` }} />
          </div>
          <ol>
            {steps.map((step) => (
              <li key={step.id}>
                <button
                  type="button"
                  className={`step ${step === next ? 'next' : ''}`}
                  disabled={step.done}
                  onClick={() => {
                    setOpen(false);
                    onStep(step.id);
                  }}
                >
                  {step.done ? <CheckCircle2 size={17} className="ok" /> : <Circle size={17} />}
                  <span>
                    <span className="step-title">{step.title}</span>
                    <span className="muted small">{step.hint}</span>
                  </span>
                </button>
              </li>
            ))}
          </ol>
          <button type="button" className="link-btn" onClick={() => session.settings.setOnboardingFlag('dismissed')}>
            Hide this guide
          </button>
        </div>
      )}
    </div>
  );
}
