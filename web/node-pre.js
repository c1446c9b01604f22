// Under node this emscripten would fetch() its wasm by path, which node's fetch cannot do; without
// fetch it reads the file.
if (typeof process === 'object' && typeof window === 'undefined' && typeof globalThis.fetch === 'function') {
    globalThis.fetch = undefined;
}
