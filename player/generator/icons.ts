// The marker icon table written into every player document as `iconSvgBodies`, and the line icons of
// the document's own buttons. Both come from the Lucide 0.468.0 icon nodes.

import {
  Antenna, Bed, Bot, Box, Building2, Camera, Car, ChevronLeft, ChevronRight, ChevronsUp, CircleHelp, CirclePlay,
  CircuitBoard, Clock, Cog, Compass, Cpu, DoorOpen, Droplet, ExternalLink, Eye, Factory, FileText, Flag, Glasses,
  Globe, HardDrive, HardHat, House, Image, Images, Info, Infinity as InfinityIcon, Key, Lightbulb, Lock,
  Map as MapIcon, MapPin, Maximize, MemoryStick, Move, Music, Package, Phone, Play, PlugZap, Recycle, RotateCcw,
  Server, Share2, ShieldCheck, Smartphone, Sofa, Star, Target, Thermometer, TriangleAlert, Type, Users, Utensils,
  Video, Volume2, Wifi, Wrench, X, Zap,
} from 'lucide';
import { iconBody, wrapIconBody, type LucideIconNode } from './iconMarkup.ts';

const MARKER_ICONS: ReadonlyArray<readonly [string, LucideIconNode]> = [
  ['target', Target], ['go', ChevronsUp], ['info', Info], ['text', Type], ['document', FileText],
  ['image', Image], ['video', Video], ['audio', Music], ['object', Box], ['pin', MapPin], ['star', Star],
  ['flag', Flag], ['warning', TriangleAlert], ['camera', Camera], ['play', CirclePlay], ['view', Eye],
  ['tool', Wrench], ['help', CircleHelp], ['building', Building2], ['home', House], ['door', DoorOpen],
  ['sofa', Sofa], ['bed', Bed], ['dining', Utensils], ['parking', Car], ['people', Users],
  ['safety', ShieldCheck], ['lighting', Lightbulb], ['wifi', Wifi], ['climate', Thermometer],
  ['sound', Volume2], ['lock', Lock], ['key', Key], ['phone', Phone], ['hours', Clock], ['compass', Compass],
  ['package', Package], ['factory', Factory], ['hardhat', HardHat], ['recycle', Recycle], ['water', Droplet],
  ['power', Zap], ['infinity', InfinityIcon], ['directions', Move], ['cpu', Cpu], ['circuit', CircuitBoard],
  ['harddrive', HardDrive], ['server', Server], ['gear', Cog], ['plug', PlugZap], ['memory', MemoryStick],
  ['antenna', Antenna], ['website', Globe], ['link', ExternalLink],
];

/** Marker icon name → inner SVG markup of its 24×24 line icon (54 names). */
export const iconSvgBodies: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(MARKER_ICONS.map(([name, node]) => [name, iconBody(node)])),
);

/** A header or control icon: the current text colour, stroke width 2.2, round caps and joins. */
function controlIcon(node: LucideIconNode, fill?: string): string {
  return wrapIconBody(iconBody(node), { strokeWidth: 2.2, size: 20, fill });
}

/** The icons of the document's buttons. */
export const documentIcons = {
  glasses: controlIcon(Glasses),
  restart: controlIcon(RotateCcw),
  map: controlIcon(MapIcon),
  share: controlIcon(Share2),
  camera: controlIcon(Camera),
  help: controlIcon(CircleHelp),
  phone: controlIcon(Smartphone),
  fullscreen: controlIcon(Maximize),
  images: controlIcon(Images),
  chevronLeft: controlIcon(ChevronLeft),
  chevronRight: controlIcon(ChevronRight),
  close: controlIcon(X),
  robot: controlIcon(Bot),
  playFilled: controlIcon(Play, 'currentColor'),
} as const;
