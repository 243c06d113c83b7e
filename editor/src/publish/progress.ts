// The stages a publication reports and how the progress banner shows them.

export type PublishProgress =
  | { stage: 'preparing'; done?: number; total?: number }
  | { stage: 'checking'; done: number; total: number }
  | { stage: 'uploading'; done: number; total: number }
  | { stage: 'finishing' };

export interface ProgressBanner {
  label: string;
  /** 0 to 1; null for an indeterminate bar. */
  fraction: number | null;
}

const MB = 1024 * 1024;

/** Megabytes with one decimal below 10 MB, whole ones above. */
function megabytes(bytes: number): string {
  const mb = bytes / MB;
  return mb < 10 ? mb.toFixed(1) : String(Math.round(mb));
}

export function publishProgressLabel(progress: PublishProgress): ProgressBanner {
  switch (progress.stage) {
    case 'preparing':
      if (!progress.total) return { label: 'Preparing your tour', fraction: null };
      return { label: `Preparing photos ${progress.done ?? 0} of ${progress.total}`, fraction: ((progress.done ?? 0) / progress.total) * 0.25 };
    case 'checking':
      return { label: `Checking files ${progress.done} of ${progress.total}`, fraction: 0.25 + (progress.done / progress.total) * 0.1 };
    case 'uploading':
      if (progress.total === 0) return { label: 'Nothing new to upload', fraction: 0.95 };
      return {
        label: `Uploading ${megabytes(progress.done)} of ${megabytes(progress.total)} MB`,
        fraction: 0.35 + (progress.done / progress.total) * 0.6,
      };
    case 'finishing':
      return { label: 'Almost done', fraction: 0.97 };
  }
}
