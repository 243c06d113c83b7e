import { useEffect, useMemo, useSyncExternalStore } from 'react';
import type { TourDocument } from '../model.ts';
import { assetLoadableUrl, isVideoPanoramaAsset } from '../model.ts';
import { knownPicture, panoramaAsset, panoramaState, picturesVersion, probePicture, subscribePictures } from '../import/pictures.ts';
import type { PanoramaState } from '../import/pictures.ts';

/** What every scene of the document shows, decoding pictures not seen yet; re-renders as results come in. */
export function usePanoramaStates(document: TourDocument): Map<string, PanoramaState> {
  const version = useSyncExternalStore(subscribePictures, picturesVersion);
  useEffect(() => {
    for (const scene of document.scenes) {
      const asset = panoramaAsset(document, scene);
      const url = assetLoadableUrl(asset);
      if (url && !isVideoPanoramaAsset(asset) && knownPicture(url) === undefined) void probePicture(url);
    }
  }, [document]);
  return useMemo(
    () => new Map(document.scenes.map((scene) => [scene.id, panoramaState(document, scene)])),
    // The version changes whenever a picture's result is learned.
    [document, version],
  );
}
