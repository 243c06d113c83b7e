// The editor's one door to the tour document model: every rule about documents lives in document/.
export * from '../../document/index.ts';
