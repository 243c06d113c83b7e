import type { ReactNode } from 'react';
import { Loader2 } from 'lucide-react';
import { useUi } from '../shared/hooks.ts';

/** Shows a neutral loading screen until the start-up has decided which project opens, then the workspace. */
export function StartGate({ children }: { children: ReactNode }) {
  const starting = useUi((ui) => ui.starting);
  if (!starting) return children;
  return (
    <div className="start-screen" data-testid="start-screen" role="status" aria-label="Loading" aria-busy="true">
      <div className="brand-mark">O</div>
      <Loader2 className="spin" size={22} />
    </div>
  );
}
