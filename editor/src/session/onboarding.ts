// The getting-started flags of each project, kept per document id in the web view's storage.

export const ONBOARDING_PREFIX = 'vrt-editor-onboarding:';

export interface OnboardingFlags {
  previewed?: boolean;
  exported?: boolean;
  dismissed?: boolean;
}

export function readOnboarding(storage: Storage | null, documentId: string): OnboardingFlags {
  try {
    const parsed = JSON.parse(storage?.getItem(ONBOARDING_PREFIX + documentId) ?? '{}');
    return parsed && typeof parsed === 'object' ? parsed : {};
  } catch {
    return {};
  }
}

/** Sets one flag; preferences are best effort, so a full or missing storage changes nothing. */
export function markOnboarding(storage: Storage | null, documentId: string, flag: keyof OnboardingFlags): void {
  try {
    storage?.setItem(ONBOARDING_PREFIX + documentId, JSON.stringify({ ...readOnboarding(storage, documentId), [flag]: true }));
  } catch {
    // Nothing to keep it in.
  }
}
