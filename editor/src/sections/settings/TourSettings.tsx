import type { ReactElement } from 'react';
import type { TourDocument } from '../../model.ts';
import { useTourDocument } from '../../shared/hooks.ts';
import { useChoicePreference } from '../../shared/preferences.ts';
import { GuidedTourPage } from '../tour/GuidedTourPage.tsx';
import { ContactPage } from './ContactPage.tsx';
import { GeneralPage } from './GeneralPage.tsx';
import { LookPage, VrMenuPage } from './LookPage.tsx';
import { VisitorPage } from './VisitorPage.tsx';
import { WelcomeSettings } from './WelcomeSettings.tsx';
import './settings.css';

export const SETTINGS_SECTIONS = ['general', 'look', 'visitor', 'contact', 'welcome', 'guided', 'vr'] as const;
export type SettingsSectionId = (typeof SETTINGS_SECTIONS)[number];

const TABS: Record<SettingsSectionId, { label: string; Page: (props: { document: TourDocument }) => ReactElement }> = {
  general: { label: 'General', Page: GeneralPage },
  look: { label: 'Look', Page: LookPage },
  visitor: { label: 'Visitor experience', Page: VisitorPage },
  contact: { label: 'Contact bar', Page: ContactPage },
  welcome: { label: 'Welcome page', Page: WelcomeSettings },
  guided: { label: 'Guided tour', Page: GuidedTourPage },
  vr: { label: 'VR menu', Page: VrMenuPage },
};

/** The tour-wide settings, one page per section; the last section shown is remembered. */
export function TourSettings({ after }: { after?: (section: SettingsSectionId) => ReactElement | null }) {
  const document = useTourDocument();
  const [section, setSection] = useChoicePreference<SettingsSectionId>('vrt-editor-settings-section', SETTINGS_SECTIONS, 'general');
  const { Page } = TABS[section];
  return (
    <>
      <div className="settings-tabs" role="tablist" aria-label="Settings sections">
        {SETTINGS_SECTIONS.map((id) => (
          <button key={id} type="button" role="tab" aria-selected={id === section} className={id === section ? 'on' : ''} onClick={() => setSection(id)}>
            {TABS[id].label}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={TABS[section].label}>
        <Page document={document} />
      </div>
      {after?.(section)}
    </>
  );
}
