// The picture worker: decodes picked pictures with createImageBitmap, so a large panorama is judged
// without holding up the page. Answers {id, answer} or {id, error}.

import type { PictureTask } from './pictureTasks.ts';

async function run(task: PictureTask): Promise<{ width: number; height: number }> {
  const bitmap = await createImageBitmap(task.source);
  const size = { width: bitmap.width, height: bitmap.height };
  bitmap.close();
  return size;
}

self.onmessage = (event: MessageEvent<{ id: number; task: PictureTask }>) => {
  const { id, task } = event.data;
  run(task).then(
    (answer) => self.postMessage({ id, answer }),
    (error) => self.postMessage({ id, error: String(error instanceof Error ? error.message : error) }),
  );
};
