// Addresses of the maker's services. They are settings of the build (see the host's build settings);
// the editor reads the same values from Vite's environment when the build provides them.

const env = (import.meta as { env?: Record<string, string | undefined> }).env ?? {};

export const WEBSITE_HOST = env.VITE_ORIVEX_WEBSITE_HOST || 'orivexstudio.com';
export const SUPPORT_EMAIL = env.VITE_ORIVEX_SUPPORT_EMAIL || 'support@orivexstudio.com';

export const websitePage = (path: string) => `https://${WEBSITE_HOST}${path}`;
