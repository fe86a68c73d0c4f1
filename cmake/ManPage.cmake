# Writes the manual page of subrook-cli from the program's own help, so the page lists exactly the
# options the built program takes. Run with cmake -P:
#   -DHELP2MAN=help2man -DPROGRAM=subrook-cli -DINCLUDE=subrook-cli.h2m -DOUTPUT=subrook-cli.1.gz
# help2man reads `PROGRAM --help` and `PROGRAM --version`; the help of each subcommand follows as
# a COMMANDS section, and INCLUDE adds the hand-written sections (description, exit status …).

function(roff_escape var text)
  string(REPLACE "\\" "\\e" text "${text}")
  # A line starting with a dot or an apostrophe would be read as a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
set(commands "${page}.commands.h2m")

set(sections "[COMMANDS]\n")
foreach(command correct extract)
  execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE help
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${status})")
  endif()
  # The examples and the exit status close every help text; the page has them once.
  string(REGEX REPLACE "\nExamples:.*" "" help "${help}")
  string(STRIP "${help}" help)
  roff_escape(help "${help}")
  string(APPEND sections ".SS ${command}\n.nf\n${help}\n.fi\n")
endforeach()

# The program's examples, one command a line.
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
if(help MATCHES "\nExamples:\n(( +[^\n]*\n)+)")
  string(REGEX REPLACE "(^|\n) +" "\\1" examples "${CMAKE_MATCH_1}")
  string(STRIP "${examples}" examples)
  roff_escape(examples "${examples}")
  string(APPEND sections "[=EXAMPLES]\n.nf\n${examples}\n.fi\n")
endif()
file(WRITE "${commands}" "${sections}")

# help2man dates the page today, or by SOURCE_DATE_EPOCH when a reproducible build sets it.
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1
          "--name=correct SRT subtitles and extract captions from FCPXML exports"
          "--include=${commands}" "--include=${INCLUDE}" "--output=${page}" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM} (${status})")
endif()
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page} (${status})")
endif()
file(REMOVE "${commands}")
