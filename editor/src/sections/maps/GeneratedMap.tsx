import { useState } from 'react';
import type { TourDocument } from '../../model.ts';
import { useUi } from '../../shared/hooks.ts';
import { mapCounts } from './mapGeometry.ts';
import { NavigationBoard } from './NavigationBoard.tsx';
import { SceneInspector } from './SceneInspector.tsx';

/** The diagram of areas, scenes and their links, styled by the site map's theme. */
export function GeneratedMap({ document }: { document: TourDocument }) {
  const activeSceneId = useUi((ui) => ui.activeSceneId);
  const [inspectedId, setInspectedId] = useState<string | null>(null);
  const inspected = document.scenes.find((s) => s.id === inspectedId) ?? null;
  return (
    <div className={`generated-map map-theme-${document.siteMap.themeId}`}>
      <div className="map-counts" data-testid="map-counts">
        {mapCounts(document).map(({ count, label }) => (
          <div key={label} className="map-count">
            <strong>{count}</strong> <span>{label}</span>
          </div>
        ))}
      </div>
      <div className="map-layout">
        <NavigationBoard
          document={document}
          cardClass={(id) => `${id === activeSceneId ? 'active' : ''} ${id === inspectedId ? 'inspected' : ''}`}
          onPickScene={setInspectedId}
        />
        {inspected && <SceneInspector document={document} scene={inspected} onClose={() => setInspectedId(null)} />}
      </div>
    </div>
  );
}
