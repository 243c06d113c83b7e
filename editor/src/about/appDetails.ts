import { PRODUCT_NAME, PRODUCT_VERSION } from '../constants.ts';

export interface SystemFacts {
  platformMajorVersion?: number;
  userAgent: string;
  platform: string;
  screenWidth: number;
  screenHeight: number;
}

/** The Windows version as the page can tell it. */
export function windowsVersion(facts: SystemFacts): string {
  if (typeof facts.platformMajorVersion === 'number') return facts.platformMajorVersion >= 13 ? 'Windows 11' : 'Windows 10';
  if (facts.userAgent.includes('Windows NT 10')) return 'Windows 10 or 11';
  return facts.platform || 'Unknown system';
}

export function appDetails(facts: SystemFacts): string {
  return [`${PRODUCT_NAME} ${PRODUCT_VERSION}`, `System: ${windowsVersion(facts)}`, `Screen: ${facts.screenWidth} x ${facts.screenHeight}`].join('\n');
}

export function supportMailAddress(supportEmail: string, facts: SystemFacts): string {
  const body = ['What did you expect to happen?', '', '', 'What happened instead?', '', '', '----', appDetails(facts)].join('\n');
  return `mailto:${supportEmail}?subject=${encodeURIComponent(`${PRODUCT_NAME} support`)}&body=${encodeURIComponent(body)}`;
}

/** What the browser reports about the system (the platform version arrives asynchronously where offered). */
export async function currentSystemFacts(): Promise<SystemFacts> {
  const nav = navigator as Navigator & {
    userAgentData?: { platform?: string; getHighEntropyValues?: (hints: string[]) => Promise<{ platformVersion?: string }> };
  };
  let platformMajorVersion: number | undefined;
  try {
    if (nav.userAgentData?.platform === 'Windows' && nav.userAgentData.getHighEntropyValues) {
      const values = await nav.userAgentData.getHighEntropyValues(['platformVersion']);
      const major = Number.parseInt(values.platformVersion ?? '', 10);
      if (Number.isFinite(major)) platformMajorVersion = major;
    }
  } catch {
    // Unknown platform version.
  }
  return {
    platformMajorVersion,
    userAgent: nav.userAgent,
    platform: nav.userAgentData?.platform || nav.platform || '',
    screenWidth: window.screen.width,
    screenHeight: window.screen.height,
  };
}
