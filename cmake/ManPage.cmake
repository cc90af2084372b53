# Writes the game's manual page from the program's own --help, so that the options have one
# source, the option table the program parses:
#
#   cmake -DPROGRAM=<astrowing> -DOUTPUT=<astrowing.6> -DVERSION=<x.y> -DDATE=<yyyy-mm-dd> -P ManPage.cmake
cmake_policy(SET CMP0007 NEW)
foreach(var PROGRAM OUTPUT VERSION DATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "ManPage.cmake: ${PROGRAM} --help failed (${rc})")
endif()

# roff: backslashes first, then the hyphens of options and the dots or quotes that start a line.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A value's placeholder as the help shows it (INT:N, TEXT:FILE, TEXT:{a,b}, TEXT) in the manual's
# words: N, FILE, a|b; a bare TEXT names a FILE.
function(placeholder value out)
  string(REGEX REPLACE "^[A-Z]+:" "" value "${value}")
  if(value STREQUAL "TEXT")
    set(value "FILE")
  endif()
  if(value MATCHES "^{(.*)}$")
    string(REPLACE "," "|" value "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
list(GET lines 0 title)
string(REGEX REPLACE "^[^:]*: *" "" summary "${title}")
string(REGEX REPLACE "\\.$" "" summary "${summary}")

set(options "")
set(in_options FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Options:")
    set(in_options TRUE)
  elseif(in_options AND line MATCHES "^  (-[^ ]+)( ([^ ]+))?(   *(.*))?$")
    set(names "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_3}")
    set(text "${CMAKE_MATCH_5}")
    string(REPLACE "," ", " names "${names}")
    roff_escape("${names}" names)
    set(entry ".TP\n.B ${names}")
    if(NOT value STREQUAL "")
      placeholder("${value}" value)
      roff_escape("${value}" value)
      string(APPEND entry " \\fI${value}\\fR")
    endif()
    string(APPEND options "${entry}\n")
    if(NOT text STREQUAL "")
      roff_escape("${text}" text)
      string(APPEND options "${text}\n")
    endif()
  elseif(in_options AND line MATCHES "^ +([^ ].*)$")
    roff_escape("${CMAKE_MATCH_1}" text)
    string(APPEND options "${text}\n")
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "ManPage.cmake: no options in the help of ${PROGRAM}")
endif()

roff_escape("${summary}" summary)
file(WRITE "${OUTPUT}" ".TH ASTROWING 6 \"${DATE}\" \"Astrowing ${VERSION}\" \"Games\"
.SH NAME
astrowing \\- ${summary}
.SH SYNOPSIS
.B astrowing
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
A single\\-player vertical space shooter for phones, played with one finger: a floating
touch joystick steers the ship, its guns and drones fire on their own, and kills charge a
laser special. On a desktop the left mouse button is the finger, Escape is the back key,
F11 toggles full screen and F3 shows the frame statistics.
.SH OPTIONS
${options}.SH FILES
.TP
.I $XDG_DATA_HOME/Astrowing/
(else
.IR ~/.local/share/Astrowing/ )
the save file
.I save.dat
and the stored settings
.IR settings.json .
.SH EXIT STATUS
0 when the game ends normally, 1 when it cannot start or cannot save what was asked,
2 for a bad option or value.
")
