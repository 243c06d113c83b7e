import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const editorRoot = fileURLToPath(new URL('.', import.meta.url));

// The editor is served from resources embedded in the executable (or any static folder), so every asset
// URL is relative. The panorama view, the 3D library, the player generator and the licence texts are
// loaded on demand and end up in their own chunks.
export default defineConfig({
  root: editorRoot,
  base: './',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    chunkSizeWarningLimit: 4096,
    sourcemap: false,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/editor-[hash].js',
        chunkFileNames: (chunk) => {
          const facade = chunk.facadeModuleId ?? '';
          if (facade.endsWith('/views/PanoramaView.tsx')) return 'assets/panorama-view-[hash].js';
          if (facade.endsWith('/about/notices.ts')) return 'assets/licences-[hash].js';
          if (facade.endsWith('/player/generator/index.ts')) return 'assets/player-generator-[hash].js';
          return 'assets/[name]-[hash].js';
        },
        assetFileNames: 'assets/editor-[hash][extname]',
        advancedChunks: {
          groups: [{ name: 'three', test: /node_modules[\\/]three[\\/]build/ }],
        },
      },
    },
  },
  server: { fs: { allow: [fileURLToPath(new URL('..', import.meta.url))] } },
});
