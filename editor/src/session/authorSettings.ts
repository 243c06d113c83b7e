// What the studio keeps for the author beside the document: the getting-started flags of each project
// and the assistant's access key that the document's checks need (the key itself lives in the
// credential store).

import type { TourDocument } from '../model.ts';
import { validateTourDocument } from '../model.ts';
import type { DocumentEditing } from './editing.ts';
import { markOnboarding, readOnboarding } from './onboarding.ts';
import type { OnboardingFlags } from './onboarding.ts';
import { AI_KEY_SERVICE } from './secrets.ts';
import type { SecretKeeper } from './secrets.ts';

export class AuthorSettings {
  private aiBotApiKey: string | undefined;

  constructor(
    private readonly editing: Pick<DocumentEditing, 'getState' | 'outsideChanged' | 'onOpened'>,
    private readonly storage: Storage | null,
    private readonly secrets: Pick<SecretKeeper, 'get'>,
  ) {
    editing.onOpened((document) => void this.refreshAiBotKey(document));
  }

  /** The getting-started flags of a project. */
  onboarding(documentId = this.editing.getState().document.id): OnboardingFlags {
    return readOnboarding(this.storage, documentId);
  }

  setOnboardingFlag(flag: keyof OnboardingFlags, documentId = this.editing.getState().document.id): void {
    markOnboarding(this.storage, documentId, flag);
    this.editing.outsideChanged();
  }

  /** The document checks, with the assistant's key as the studio holds it. */
  validate(document: TourDocument = this.editing.getState().document): string[] {
    return validateTourDocument(document, { aiBotApiKey: this.aiBotApiKey ?? document.aiBot?.apiKey });
  }

  /** Reads the assistant's key of the open document (for the checks); called again after the key changes. */
  async refreshAiBotKey(document: TourDocument): Promise<void> {
    try {
      this.aiBotApiKey = (await this.secrets.get(AI_KEY_SERVICE, document.id)) ?? undefined;
    } catch {
      this.aiBotApiKey = undefined;
    }
    this.editing.outsideChanged();
  }
}
