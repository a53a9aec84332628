// The bytes of a wasm that travels inside this script in base64.
function wasmBytes(base64) {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}
