// The runtime's own interface icons (Lucide 0.468.0 line icons in the current text colour).

import {
  ChevronLeft, ChevronRight, Glasses, Hand, Images, Maximize, Minimize, Moon, Pause, Play, Sun, Volume2, VolumeX, X,
} from 'lucide';
import { iconBody, wrapIconBody, type LucideIconNode } from '../../generator/iconMarkup.ts';

function icon(node: LucideIconNode, fill?: string): string {
  return wrapIconBody(iconBody(node), { strokeWidth: 2.2, size: 20, fill });
}

export const uiIcons = {
  sun: icon(Sun),
  moon: icon(Moon),
  hand: icon(Hand),
  enterFullscreen: icon(Maximize),
  exitFullscreen: icon(Minimize),
  play: icon(Play, 'currentColor'),
  pause: icon(Pause, 'currentColor'),
  soundOff: icon(VolumeX),
  soundOn: icon(Volume2),
  chevronLeft: icon(ChevronLeft),
  chevronRight: icon(ChevronRight),
  images: icon(Images),
  glasses: icon(Glasses),
  close: icon(X),
} as const;
