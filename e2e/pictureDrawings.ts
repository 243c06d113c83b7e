// The JPEGs the export makes of a picture (panorama copies, scene thumbnails), drawn by the picture
// worker and by the page, in any engine: a page function body (WebDriver's `execute` form; Playwright
// runs it through `new Function`) whose one argument is the picture's URL.
//
// It answers, per recipe, whether it draws the whole picture (the worker's share; crops stay on the
// page), whether the worker drew and whether its bytes equal the page's; whether the
// page still makes what the export made before the drawings were described as parts (an <img> drawn
// whole or cropped into a canvas, encoded with `toDataURL`); the engine's verdict on the worker; and the
// export's own steps with the worker on and off.

export interface DrawingComparison {
  recipes: Array<{ recipe: string; whole: boolean; names: string[]; workerDrew: boolean; sameBytes: boolean; differing: string[] }>;
  pageAsBefore: boolean;
  workerDrawsExactly: boolean;
  exportSameBothWays: boolean;
  exportMadeFiles: string[];
}

export const COMPARE_DRAWINGS = `
  const [url] = arguments;
  const work = window.__orivexPictureWork;
  const recipes = [
    { kind: 'variants', bytes: 4000000 },
    { kind: 'view', yaw: 0, pitch: 0 },
    { kind: 'view', yaw: 95, pitch: 20 },
    { kind: 'cover' },
  ];
  work.usePictureWorker(true);
  const results = [];
  const drawn = [];
  for (const recipe of recipes) {
    const both = await work.drawBothWays(url, recipe);
    drawn.push(both);
    const names = Object.keys(both.onPage);
    const differing = names.filter((name) => !both.inWorker || both.inWorker[name] !== both.onPage[name]);
    results.push({
      recipe: JSON.stringify(recipe),
      whole: recipe.kind !== 'view',
      names,
      workerDrew: both.inWorker !== null,
      sameBytes: both.inWorker !== null && differing.length === 0 && Object.keys(both.inWorker).length === names.length,
      differing,
    });
  }

  // The page's JPEGs as the export made them before: the picture loaded by an <img> (its load event)
  // and drawn whole, or its crop 100° wide around yaw 0, at 'high' smoothing.
  const image = new Image();
  image.crossOrigin = 'anonymous';
  await new Promise((loaded, failed) => {
    image.onload = loaded;
    image.onerror = failed;
    image.src = url;
  });
  const before = (width, height, draw, quality) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    draw(ctx);
    return canvas.toDataURL('image/jpeg', quality);
  };
  const w = image.naturalWidth, h = image.naturalHeight;
  const scale = Math.max(320 / w, 180 / h);
  const cropWidth = (w * 100) / 360, cropHeight = (cropWidth * 180) / 320;
  const pageAsBefore =
    drawn[0].onPage.full === before(w, h, (ctx) => ctx.drawImage(image, 0, 0, w, h), 0.85) &&
    drawn[0].onPage.preview === before(1024, Math.round((h / w) * 1024), (ctx) => ctx.drawImage(image, 0, 0, 1024, Math.round((h / w) * 1024)), 0.6) &&
    drawn[1].onPage.thumbnail === before(320, 180, (ctx) => ctx.drawImage(image, 0.75 * w - cropWidth / 2, h / 2 - cropHeight / 2, cropWidth, cropHeight, 0, 0, 320, 180), 0.72) &&
    drawn[3].onPage.thumbnail === before(320, 180, (ctx) => ctx.drawImage(image, (320 - w * scale) / 2, (180 - h * scale) / 2, w * scale, h * scale), 0.72);

  // The export's steps, worker on and off.
  const doc = window.__orivexEditor.getState().document;
  const asset = { id: 'asset-check', name: 'earth.jpg', kind: 'panorama', relativePath: 'assets/earth.jpg', mimeType: 'image/jpeg', sizeBytes: 4000000, objectUrl: url };
  const cover = { id: 'asset-cover', name: 'cover.jpg', kind: 'image', relativePath: 'assets/cover.jpg', mimeType: 'image/jpeg', objectUrl: url };
  const tour = {
    ...doc,
    assets: [asset, cover],
    scenes: [
      { id: 'scene-a', name: 'A', panoramaAssetId: 'asset-check', initialView: { yaw: 95, pitch: 20, fov: 75 }, hotspots: [] },
      { id: 'scene-b', name: 'B', panoramaAssetId: 'asset-check', thumbnailAssetId: 'asset-cover', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] },
    ],
  };
  const exportSteps = async (on) => {
    work.usePictureWorker(on);
    const steps = [];
    const variants = await work.makePanoramaVariants(tour, (done, total) => steps.push(done + '/' + total));
    const thumbnails = await work.makeSceneThumbnails(variants.document);
    return { variants, thumbnails, steps };
  };
  const withWorker = await exportSteps(true);
  const onPage = await exportSteps(false);
  work.usePictureWorker(true);
  const files = withWorker.variants.document.assets.filter((a) => a.dataUrl).map((a) => a.name + ' ' + a.id + ' ' + a.sizeBytes);
  return {
    recipes: results,
    pageAsBefore,
    workerDrawsExactly: await work.workerDrawsExactly(),
    exportSameBothWays: JSON.stringify(withWorker) === JSON.stringify(onPage),
    exportMadeFiles: [...files, ...Object.keys(withWorker.thumbnails).map((id) => 'thumbnail ' + id), ...withWorker.steps],
  };
`;

/** What every engine must show: the page as before, the export alike both ways, the same files made. */
export function expectExportUnchanged(result: DrawingComparison, expect: (value: unknown) => { toBe(v: unknown): void; toEqual(v: unknown): void }): void {
  expect(result.pageAsBefore).toBe(true);
  expect(result.exportSameBothWays).toBe(true);
  expect(result.exportMadeFiles.map((line) => line.replace(/ \d+$/, ''))).toEqual([
    'earth.jpg asset-check',
    'earth-preview.jpg asset-check-preview',
    'thumbnail scene-a',
    'thumbnail scene-b',
    '0/1',
    '1/1',
  ]);
  // The worker's verdict on whole pictures is the truth about this picture too.
  expect(result.workerDrawsExactly).toBe(result.recipes.filter((recipe) => recipe.whole).every((recipe) => recipe.sameBytes));
}
