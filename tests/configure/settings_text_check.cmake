# The settings text check (cmake/setup_config_check.cmake) on texts a
# publisher may save: each case run as the build runs it, with cmake -P, and
# its verdict and message compared. Run with -DSOURCE_DIR=... -DWORK=....
set(check "${SOURCE_DIR}/cmake/setup_config_check.cmake")
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)
# name | hex of the text | the message's words, or "ok"
set(cases
  "shipped text|5b636f6e6669675d0d0a73657475706d6f64653d310d0a6172656169643d3136300d0a|ok"
  "silent, bars|5b636f6e6669675d7c73657475706d6f64653d327c6172656169643d37|ok"
  "capitals and spaces|5b434f4e4649475d0a205365747570446f6465203d20320a|ok"
  "no setupmode|5b636f6e6669675d0a6172656169643d370a|ok"
  "setupmode in a comment elsewhere|3b73657475706d6f64653d390a5b636f6e6669675d0a|ok"
  "UTF-8 byte order mark|efbbbf5b636f6e6669675d0d0a73657475706d6f64653d320d0a|UTF-8 byte order mark"
  "UTF-16 LE|fffe5b00630000|UTF-16 byte order mark"
  "UTF-16 BE|feff005b0063|UTF-16 byte order mark"
  "no [config]|5b6f746865725d0a6172656169643d370a|no [config] section"
  "[config] only inside quotes|6172656169643d275b636f6e6669675d270a|no [config] section"
  "setupmode before any section|73657475706d6f64653d320a5b636f6e6669675d0a|before any section"
  "setupmode in another section|5b636f6e6669675d0a5b6f746865725d0a73657475706d6f64653d320a|the section [other]"
  "setupmode 3|5b636f6e6669675d0a73657475706d6f64653d330a|\"3\""
  "setupmode empty|5b636f6e6669675d0a73657475706d6f64653d0a|\"\""
  "setupmode 02|5b636f6e6669675d0a73657475706d6f64653d30320a|\"02\""
  "setupmode quoted|5b636f6e6669675d0a73657475706d6f64653d2232220a|is \"\"2\"\""
  "the last [config] wins|5b636f6e6669675d0a73657475706d6f64653d390a5b636f6e6669675d0a73657475706d6f64653d320a|ok"
  "a trail byte of the bar splits nothing|5b636f6e6669675d0a6172656169643d817c73657475706d6f64653d390a|ok"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 hex)
  list(GET parts 2 expected)
  set(file "${WORK}/settings.ini")
  string(LENGTH "${hex}" length)
  set(bytes "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 b)
    string(APPEND bytes "\\x${b}")
    math(EXPR at "${at} + 2")
  endwhile()
  execute_process(COMMAND printf "${bytes}" OUTPUT_FILE "${file}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DFILE=${file} -DSTAMP=${WORK}/stamp -P "${check}"
                  RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: refused: ${said}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: accepted, but should say ${expected}")
  else()
    string(FIND "${said}" "${expected}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${name}: the message does not say ${expected}: ${said}")
    endif()
  endif()
endforeach()
