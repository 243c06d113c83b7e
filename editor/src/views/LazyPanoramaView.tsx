// The panorama view, loaded with three.js only when a scene is first shown; until then a small card
// says the viewer is loading.

import { Suspense, lazy } from 'react';
import { Loader2 } from 'lucide-react';
import type { PanoramaViewProps } from './PanoramaView.tsx';

const PanoramaView = lazy(() => import('./PanoramaView.tsx'));

export function PanoramaViewLoading() {
  return (
    <div className="panorama-loading" role="status" data-testid="panorama-view-loading">
      <div className="panorama-loading-card">
        <Loader2 size={18} className="spin" /> Loading viewer
      </div>
    </div>
  );
}

export function LazyPanoramaView(props: PanoramaViewProps) {
  return (
    <Suspense fallback={<PanoramaViewLoading />}>
      <PanoramaView {...props} />
    </Suspense>
  );
}
