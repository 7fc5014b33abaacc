# The option table of tessaloom-cli (core/options/Options.json, installed
# beside this file as TessaloomOptions.json), read as it is when CMake
# configures: tessaloom_embed() and tessaloom_embed_bundle() take their
# keywords, the ranges and words of the values and the rules between
# options from it, and state none of them themselves. The includer names
# the file in _tessaloom_options_file. Each option and each job is kept as
# its own small JSON text in a global property, so that a project that adds
# Tessaloom as a subdirectory sees them too, and a look-up reads a few
# hundred bytes, not the whole table.
file(READ "${_tessaloom_options_file}" _tessaloom_json)
foreach(_tessaloom_member IN ITEMS options jobs)
  string(JSON _tessaloom_count ERROR_VARIABLE _tessaloom_error LENGTH "${_tessaloom_json}" ${_tessaloom_member})
  if(_tessaloom_error OR _tessaloom_count EQUAL 0)
    message(FATAL_ERROR "Tessaloom: ${_tessaloom_options_file} is no option table: ${_tessaloom_error}")
  endif()
  math(EXPR _tessaloom_last "${_tessaloom_count} - 1")
  set_property(GLOBAL PROPERTY _TESSALOOM_${_tessaloom_member}_LAST ${_tessaloom_last})
  foreach(_tessaloom_i RANGE ${_tessaloom_last})
    string(JSON _tessaloom_entry GET "${_tessaloom_json}" ${_tessaloom_member} ${_tessaloom_i})
    set_property(GLOBAL PROPERTY _TESSALOOM_${_tessaloom_member}_${_tessaloom_i} "${_tessaloom_entry}")
  endforeach()
endforeach()
string(JSON _tessaloom_entry GET "${_tessaloom_json}" character_types)
set_property(GLOBAL PROPERTY _TESSALOOM_character_types "${_tessaloom_entry}")

# _tessaloom_json(<var> <default> <member> <index> <field>...): the field of
# the table's option (<member> options) or job (<member> jobs) <index>, or
# <default> where it has none. Without <index> and <field>, the member
# itself (character_types).
function(_tessaloom_json var default member)
  if(ARGC GREATER 3)
    get_property(json GLOBAL PROPERTY _TESSALOOM_${member}_${ARGV3})
    list(SUBLIST ARGN 1 -1 path)
  else()
    get_property(json GLOBAL PROPERTY _TESSALOOM_${member})
    set(path "")
  endif()
  if(NOT path STREQUAL "")
    string(JSON value ERROR_VARIABLE error GET "${json}" ${path})
  else()
    set(value "${json}")
    set(error "")
  endif()
  if(error)
    set(value "${default}")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# _tessaloom_json_list(<var> <member> [<index> <field>...]): the strings of
# that array as a list; empty where there is none.
function(_tessaloom_json_list var)
  _tessaloom_json(array "[]" ${ARGN})
  string(JSON count ERROR_VARIABLE error LENGTH "${array}")
  set(list "")
  if(NOT error AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON item GET "${array}" ${i})
      list(APPEND list "${item}")
    endforeach()
  endif()
  set(${var} "${list}" PARENT_SCOPE)
endfunction()

# _tessaloom_last(<var> <member>): the last index of the table's options or
# jobs.
function(_tessaloom_last var member)
  get_property(last GLOBAL PROPERTY _TESSALOOM_${member}_LAST)
  set(${var} ${last} PARENT_SCOPE)
endfunction()

# _tessaloom_keywords(<jobs> <switches_var> <valued_var> [<lists_var>]): the
# keywords that stand for options in a function that makes <jobs>: those of
# the options that one of <jobs> takes and that need no other job. Keywords
# without a value, keywords with one and, in <lists_var>, keywords with a
# list: of words, or of a repeatable option's values (which only a caller
# that gives <lists_var> takes); in the table's order.
function(_tessaloom_keywords jobs switches_var valued_var)
  set(switches "")
  set(valued "")
  set(lists "")
  _tessaloom_last(last options)
  foreach(i RANGE ${last})
    _tessaloom_json(keyword "" options ${i} keyword)
    if(keyword STREQUAL "")
      continue()
    endif()
    _tessaloom_json_list(takes options ${i} jobs)
    _tessaloom_json(needs "" options ${i} needs)
    set(taken OFF)
    foreach(job IN LISTS jobs)
      if(job IN_LIST takes)
        set(taken ON)
      endif()
    endforeach()
    if(NOT taken OR (NOT needs STREQUAL "" AND NOT needs IN_LIST jobs))
      continue()
    endif()
    _tessaloom_json(kind "" options ${i} kind)
    _tessaloom_json(repeatable OFF options ${i} repeatable)
    if(kind STREQUAL "switch")
      list(APPEND switches ${keyword})
    elseif(kind STREQUAL "word-list" OR repeatable)
      if(ARGC LESS 4)
        message(FATAL_ERROR "Tessaloom: the keyword ${keyword} takes a list, which this function does not read")
      endif()
      list(APPEND lists ${keyword})
    else()
      list(APPEND valued ${keyword})
    endif()
  endforeach()
  set(${switches_var} "${switches}" PARENT_SCOPE)
  set(${valued_var} "${valued}" PARENT_SCOPE)
  if(ARGC GREATER 3)
    set(${ARGV3} "${lists}" PARENT_SCOPE)
  endif()
endfunction()

# _tessaloom_index_where(<var> <list> <field> <value>): the place of the
# first entry of the table's <list> whose <field> is <value>; -1 if none.
function(_tessaloom_index_where var list field value)
  _tessaloom_last(last ${list})
  foreach(i RANGE ${last})
    _tessaloom_json(candidate "" ${list} ${i} ${field})
    if(candidate STREQUAL value)
      set(${var} ${i} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} -1 PARENT_SCOPE)
endfunction()

# _tessaloom_option_index(<var> <keyword>): the option <keyword> stands for,
# by its place in the table.
function(_tessaloom_option_index var keyword)
  _tessaloom_index_where(i options keyword "${keyword}")
  if(i EQUAL -1)
    message(FATAL_ERROR "Tessaloom: no option of the table has the keyword ${keyword}")
  endif()
  set(${var} ${i} PARENT_SCOPE)
endfunction()

# _tessaloom_form_keywords(<var>): the keywords that choose the form, the
# jobs' own, in the order of the jobs: OBJECT;STRING;ARRAY.
function(_tessaloom_form_keywords var)
  set(forms "")
  _tessaloom_last(last jobs)
  foreach(i RANGE ${last})
    _tessaloom_json(keyword "" jobs ${i} keyword)
    if(NOT keyword STREQUAL "")
      list(APPEND forms ${keyword})
    endif()
  endforeach()
  set(${var} "${forms}" PARENT_SCOPE)
endfunction()

# _tessaloom_form_job(<index_var> <form>): the job a form keyword chooses,
# by its place in the table's jobs.
function(_tessaloom_form_job var form)
  _tessaloom_index_where(i jobs keyword "${form}")
  if(i EQUAL -1)
    message(FATAL_ERROR "Tessaloom: no job of the table has the keyword ${form}")
  endif()
  set(${var} ${i} PARENT_SCOPE)
endfunction()

# _tessaloom_given(<var> <keyword>): whether the caller's arg_<keyword> was
# given (a keyword without a value is always defined, TRUE or FALSE).
macro(_tessaloom_given var keyword)
  set(${var} OFF)
  if(DEFINED arg_${keyword} AND NOT arg_${keyword} STREQUAL "FALSE")
    set(${var} ON)
  endif()
endmacro()

# _tessaloom_check_values(<function> <valued>): stops the configuration
# when a keyword of <valued> was given a value its option does not take: a
# number outside its range, a word it does not know. Reads the caller's
# arg_*.
macro(_tessaloom_check_values function valued)
  foreach(_tessaloom_keyword IN ITEMS ${valued})
    if(DEFINED arg_${_tessaloom_keyword})
      _tessaloom_value_problem(_tessaloom_problem ${_tessaloom_keyword} "${arg_${_tessaloom_keyword}}")
      if(NOT _tessaloom_problem STREQUAL "")
        message(FATAL_ERROR "${function}: ${_tessaloom_keyword} needs ${_tessaloom_problem}, "
                            "not ${_tessaloom_keyword} '${arg_${_tessaloom_keyword}}'")
      endif()
    endif()
  endforeach()
endmacro()

# _tessaloom_value_problem(<var> <keyword> <value>): what the option of
# <keyword> needs that <value> is not ("a whole number from 1 to 128"), or
# "" when it takes it.
function(_tessaloom_value_problem var keyword value)
  _tessaloom_option_index(i ${keyword})
  _tessaloom_json(kind "" options ${i} kind)
  set(problem "")
  if(kind STREQUAL "number")
    _tessaloom_json(min "" options ${i} min)
    _tessaloom_json(max "" options ${i} max)
    if(NOT value MATCHES "^[0-9]+$" OR value LESS min OR value GREATER max)
      set(problem "a whole number from ${min} to ${max}")
    endif()
  elseif(kind STREQUAL "words")
    _tessaloom_json_list(words options ${i} words)
    # A word with levels may take one: "zstd:19".
    set(word "${value}")
    set(level "")
    _tessaloom_json(levels "" options ${i} levels)
    if(NOT levels STREQUAL "" AND value MATCHES "^([^:]*):(.*)$")
      set(word "${CMAKE_MATCH_1}")
      set(level "${CMAKE_MATCH_2}")
    endif()
    if(NOT word IN_LIST words OR (NOT levels STREQUAL "" AND value MATCHES ":" AND NOT level MATCHES "^[0-9]+$"))
      _tessaloom_either(problem "${words}")
      if(NOT levels STREQUAL "")
        set(problem "${problem}, each with :<level> or without")
      endif()
    elseif(NOT level STREQUAL "")
      _tessaloom_json(lo "" options ${i} levels ${word} min)
      _tessaloom_json(hi "" options ${i} levels ${word} max)
      if(level LESS lo OR level GREATER hi)
        set(problem "a level from ${lo} to ${hi} after '${word}:'")
      endif()
    endif()
  elseif(kind STREQUAL "word-list")
    _tessaloom_json_list(words options ${i} words)
    set(known ON)
    foreach(word IN LISTS value)
      if(NOT word IN_LIST words)
        set(known OFF)
      endif()
    endforeach()
    if(NOT known OR value STREQUAL "")
      _tessaloom_either(either "${words}")
      set(problem "one or more of ${either}")
    endif()
  endif()
  set(${var} "${problem}" PARENT_SCOPE)
endfunction()

# _tessaloom_either(<var> <list>): "a, b or c".
function(_tessaloom_either var list)
  list(POP_BACK list last)
  list(JOIN list ", " text)
  if(NOT text STREQUAL "")
    string(APPEND text " or ")
  endif()
  set(${var} "${text}${last}" PARENT_SCOPE)
endfunction()

# _tessaloom_refused(<keyword_var> <why_var> <job> <keywords>): the first
# keyword of <keywords> given to the caller (arg_*) whose option <job>, a
# job's place in the table, does not take, and why; "" when there is none.
# Options are taken in the table's order.
function(_tessaloom_refused keyword_var why_var job keywords)
  _tessaloom_json(job_name "" jobs ${job} job)
  _tessaloom_last(last options)
  foreach(i RANGE ${last})
    _tessaloom_json(keyword "" options ${i} keyword)
    if(keyword STREQUAL "" OR NOT keyword IN_LIST keywords)
      continue()
    endif()
    _tessaloom_given(given ${keyword})
    _tessaloom_json_list(takes options ${i} jobs)
    if(given AND NOT job_name IN_LIST takes)
      _tessaloom_json(job_why "" jobs ${job} refuses)
      _tessaloom_json(why "${job_why}" options ${i} why_not ${job_name})
      set(${keyword_var} ${keyword} PARENT_SCOPE)
      set(${why_var} "${why}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${keyword_var} "" PARENT_SCOPE)
  set(${why_var} "" PARENT_SCOPE)
endfunction()

# _tessaloom_option_default(<var> <keyword>): the default of the option of
# <keyword> (TYPE gives "unsigned char").
function(_tessaloom_option_default var keyword)
  _tessaloom_option_index(i ${keyword})
  _tessaloom_json(default "" options ${i} default)
  set(${var} "${default}" PARENT_SCOPE)
endfunction()

# _tessaloom_character_type(<var> <type>): whether <type> is one of the
# table's character types, with any blanks between and around its words.
function(_tessaloom_character_type var type)
  string(REGEX REPLACE "[ \t\r\n]+" " " spaced "${type}")
  string(STRIP "${spaced}" spaced)
  _tessaloom_json_list(types character_types)
  set(${var} OFF PARENT_SCOPE)
  if(spaced IN_LIST types)
    set(${var} ON PARENT_SCOPE)
  endif()
endfunction()

# _tessaloom_options_for_tool(<var> <keywords>): the tessaloom-cli
# options of the keywords given to the caller (arg_*), as "--line-length=5"
# and "--hex", in the table's order; a repeatable option once for each
# value of its list.
function(_tessaloom_options_for_tool var keywords)
  set(options "")
  _tessaloom_last(last options)
  foreach(i RANGE ${last})
    _tessaloom_json(keyword "" options ${i} keyword)
    if(keyword STREQUAL "" OR NOT keyword IN_LIST keywords)
      continue()
    endif()
    _tessaloom_json(long "" options ${i} long)
    _tessaloom_json(kind "" options ${i} kind)
    if(kind STREQUAL "switch")
      if(arg_${keyword})
        list(APPEND options "--${long}")
      endif()
    elseif(kind STREQUAL "word-list" AND DEFINED arg_${keyword})
      list(JOIN arg_${keyword} "," words)
      list(APPEND options "--${long}=${words}")
    elseif(DEFINED arg_${keyword})
      _tessaloom_json(repeatable OFF options ${i} repeatable)
      if(repeatable)
        foreach(value IN LISTS arg_${keyword})
          list(APPEND options "--${long}=${value}")
        endforeach()
      else()
        list(APPEND options "--${long}=${arg_${keyword}}")
      endif()
    endif()
  endforeach()
  set(${var} "${options}" PARENT_SCOPE)
endfunction()
