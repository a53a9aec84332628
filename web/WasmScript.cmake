# Writes the music module (WASM) as a script (SCRIPT) that holds it in
# base64, for the page's own script to decode.
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 of ${WASM} failed")
endif()
file(WRITE ${SCRIPT} "// The music module of the audio thread (AudioThreadMusic), in base64.\nconst kelmarMusicWasm = '${encoded}';\n")
