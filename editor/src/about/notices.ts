// Licence texts of the libraries the editor and the player contain. Loaded on demand (its own chunk).

import threeLicense from '../../../node_modules/three/LICENSE?raw';
import reactLicense from '../../../node_modules/react/LICENSE?raw';
import reactDomLicense from '../../../node_modules/react-dom/LICENSE?raw';
import schedulerLicense from '../../../node_modules/scheduler/LICENSE?raw';
import lucideLicense from '../../../node_modules/lucide-react/LICENSE?raw';
import pdfjsLicense from '../../../node_modules/pdfjs-dist/LICENSE?raw';

const entries: Array<[string, string]> = [
  ['three.js r167 (MIT)', threeLicense],
  ['React (MIT)', reactLicense],
  ['React DOM (MIT)', reactDomLicense],
  ['scheduler (MIT)', schedulerLicense],
  ['Lucide icons 0.468.0 (ISC)', lucideLicense],
  ['pdf.js 6.3.289 (Apache-2.0)', pdfjsLicense],
];

export const thirdPartyNotices = entries
  .map(([title, text]) => `${title}\n${'='.repeat(title.length)}\n\n${text.trim()}\n`)
  .join('\n\n');
