// The package's files are found beside its module (import.meta.url), which the build follows.
export default {
  logLevel: 'warn',
  build: { outDir: 'dist', emptyOutDir: true },
};
