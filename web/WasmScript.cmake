# Writes a wasm (WASM) as a script (SCRIPT) that holds it in base64 as the
# constant NAME, for the page's own script to decode; ABOUT says which it is.
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 of ${WASM} failed")
endif()
file(WRITE ${SCRIPT} "// ${ABOUT}, in base64.\nconst ${NAME} = '${encoded}';\n")
