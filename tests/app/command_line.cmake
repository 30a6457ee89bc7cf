# The game's and the workbench's command lines, run with no display at all: help and
# version print and stop (exit 0), a mistake is one line on stderr and a non-zero exit.
# Each case is "ARGUMENTS|EXIT|TEXT": the run must exit so and print TEXT somewhere.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

# Files for the workbench to check, each with one mistake.
set(work "${WORK}")
file(MAKE_DIRECTORY "${work}")
# 1201 is an identity level 1 places already.
file(WRITE "${work}/reused.toml" "size = [384, 216]
place = [
  { kind = \"pelko\", at = [64, 160], id = 1201 },
]
")
file(WRITE "${work}/handle.toml" "size = [384, 216]
place = [
  { kind = \"block\", at = [160, 128], id = 4, sprout = 1, message_block = 5 },
  { kind = \"block\", at = [192, 128], sprout = 2, message_block = 4 },
]
")
file(WRITE "${work}/broken.score" "tempo 120\nwhat is this\n")

function(run_cases program)
  foreach(case ${ARGN})
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 arguments)
    list(GET parts 1 expected)
    list(GET parts 2 shown)
    set(run "${program} ${arguments}")
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    execute_process(COMMAND ${program} ${arguments} WORKING_DIRECTORY "${SOURCE}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT code STREQUAL expected)
      message(FATAL_ERROR "${run}: exit ${code}, expected ${expected}\n${out}${err}")
    endif()
    string(FIND "${out}${err}" "${shown}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${run} did not print \"${shown}\":\n${out}${err}")
    endif()
    if(NOT expected STREQUAL "0")
      string(REGEX MATCHALL "\n" lines "${err}")
      list(LENGTH lines count)
      if(NOT count EQUAL 1)
        message(FATAL_ERROR "${run} should give one line on stderr, not:\n${err}")
      endif()
    endif()
  endforeach()
endfunction()

run_cases(${TULO}
  "--version|0|tulo "
  "--help|0|--save-dir"
  "--no-such-option|2|no-such-option"
  "--room nosuch|2|there is no room named nosuch"
  # In the room order, but with no file yet.
  "--room level2|2|the room level2 is not made yet"
)

run_cases(${TULO_DEV}
  # What check is given is checked, wherever it stands.
  "check content/sprites/items/collectables.toml|0|1 files given, none with a mistake"
  "check nosuch.toml|1|there is no file or folder nosuch.toml"
  "check README.md|1|README.md is not a room, sprite or sound file"
  "check ${work}/reused.toml|1|reused.toml:3: the identity 1201 is used again"
  "check ${work}/handle.toml|1|handle.toml:3: message_block = 5 names no instance placed in this room"
  "check ${work}/broken.score|1|broken.score:2: unknown statement"
  "sheet nosuch* ${work}/sheet.png|1|no sprite matches \"nosuch*\""
  # Globals take what they hold; a list is written as its numbers.
  "play level1 --set coins=abc|1|coins takes a whole number, not \"abc\""
  "play level1 --set coins|1|\"coins\" gives no value"
  "play level1 --set coins=1e400|1|coins takes a whole number, not \"1e400\""
  "play level1 --set nosuch=1|1|no global is named \"nosuch\""
  "play level1 --set prize=3,x|1|prize is a list of up to 3 whole numbers"
  "play level1 --frames 1 --set prize=3|0|\"prize\":[3,0,0]"
  # The start-up screen asks for the title in frame 200: its line still shows the start-up.
  "play boot --frames 200 --last|0|{\"frame\":200,\"room\":\"boot\""
  "play boot --frames 201 --last|0|{\"frame\":201,\"room\":\"title\""
  "play level1 --watch pelkoo|1|--watch: no kind is named \"pelkoo\""
  "play level1 --watch pelko --fields x,xx|1|--fields: no watched kind has a field \"xx\""
  "play level1 --frames 1 --watch pelko --fields x,state|0|\"x\":48,\"state\":0}"
  "diff ${work}/handle.toml ${work}/nosuch|2|cannot read ${work}/nosuch"
  # A playthrough's header counts: it restarts the game and ends on the map.
  "play boot --keys tests/routes/level1.keys --last|0|\"room\":\"worldmap\""
  "play level1 --keys tests/routes/level1.keys|1|tests/routes/level1.keys starts in boot, not in level1"
)

# check reports every mistake, not only the first: in a copy of the content with two
# broken rooms, checking the whole and naming the two rooms both show each mistake, once.
set(copy "${work}/content")
file(REMOVE_RECURSE "${copy}")
file(COPY "${SOURCE}/content/" DESTINATION "${copy}")
file(WRITE "${copy}/rooms/try/bad1.toml" "size = [384, 216]\nwidth = 3\n")
file(WRITE "${copy}/rooms/try/bad2.toml" "size = [384, 216]\nheight = 3\n")
set(both "./rooms/try/bad1.toml:2: a room has no setting \"width\"
./rooms/try/bad2.toml:2: a room has no setting \"height\"
")
foreach(given "" "rooms/try/bad1.toml rooms/try/bad2.toml")
  separate_arguments(files UNIX_COMMAND "${given}")
  execute_process(COMMAND ${TULO_DEV} check --content . ${files} WORKING_DIRECTORY "${copy}"
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 60)
  if(NOT code STREQUAL "1" OR NOT err STREQUAL both)
    message(FATAL_ERROR "check ${given}: exit ${code}, expected 1 and both mistakes:\n${err}")
  endif()
endforeach()
