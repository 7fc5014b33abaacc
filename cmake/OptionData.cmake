# Turns the option table (core/options/Options.json, as
# TessaloomOptions.cmake has read it) into the C++ header
# options/OptionData.h when CMake configures: the core and tessaloom-cli
# take the table as code, with no program built first, so a cross build
# makes the header as any other does. The header is rewritten only when
# its text changes.
#
# The table is checked here as well, so that a mistake in it stops the
# configuration with a message instead of becoming a rule nobody meant.

# _tessaloom_cxx_text(<var> <text>): <text> as a C++ string literal.
function(_tessaloom_cxx_text var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# _tessaloom_cxx_name(<var> <name>): "object-like" as the enumerator
# ObjectLike.
function(_tessaloom_cxx_name var name)
  string(REPLACE "-" ";" parts "${name}")
  set(cxx "")
  foreach(part IN LISTS parts)
    string(SUBSTRING "${part}" 0 1 first)
    string(SUBSTRING "${part}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    string(APPEND cxx "${first}${rest}")
  endforeach()
  set(${var} "${cxx}" PARENT_SCOPE)
endfunction()

# _tessaloom_cxx_jobs(<var> <jobs>): the bits of <jobs> as C++.
function(_tessaloom_cxx_jobs var jobs)
  set(bits "")
  foreach(job IN LISTS jobs)
    _tessaloom_cxx_name(name ${job})
    list(APPEND bits "JobBit(TJob::${name})")
  endforeach()
  list(JOIN bits " | " bits)
  if(NOT bits)
    set(bits 0)
  endif()
  set(${var} "${bits}" PARENT_SCOPE)
endfunction()

# tessaloom_write_option_data(<header>): writes the table as C++ to
# <header>.
function(tessaloom_write_option_data header)
  set(fault "Tessaloom: the option table ${_tessaloom_options_file}")

  # The jobs, in the table's order: the order a run checks them in.
  _tessaloom_last(last_job jobs)
  set(jobs "")
  set(job_enum "")
  set(job_rows "")
  foreach(j RANGE ${last_job})
    _tessaloom_json(job "" jobs ${j} job)
    _tessaloom_json(refuses "" jobs ${j} refuses)
    _tessaloom_json(twice "" jobs ${j} chosen_twice)
    _tessaloom_json(character_type OFF jobs ${j} character_type)
    list(APPEND jobs ${job})
    _tessaloom_cxx_name(name ${job})
    list(APPEND job_enum ${name})
    _tessaloom_cxx_text(refuses_text "${refuses}")
    _tessaloom_cxx_text(twice_text "${twice}")
    set(character_type_text false)
    if(character_type)
      set(character_type_text true)
    endif()
    string(APPEND job_rows "    {TJob::${name}, \"${job}\", ${refuses_text}, ${twice_text}, ${character_type_text}},\n")
    set(refuses_${job} "${refuses}")
    set(twice_${job} "${twice}")
  endforeach()
  list(JOIN job_enum ", " job_enum)

  _tessaloom_json_list(character_types character_types)
  set(types_text "")
  foreach(type IN LISTS character_types)
    _tessaloom_cxx_text(text "${type}")
    list(APPEND types_text "${text}")
  endforeach()
  list(JOIN types_text ", " types_text)

  # The options, in the table's order: the order of --help.
  _tessaloom_last(last options)
  set(ids "")
  set(longs "")
  set(chosen "")
  set(parts "")
  set(rows "")
  foreach(i RANGE ${last})
    _tessaloom_json(long "" options ${i} long)
    _tessaloom_json(short "" options ${i} short)
    _tessaloom_json(kind "" options ${i} kind)
    _tessaloom_json(value "" options ${i} value)
    _tessaloom_json(help "" options ${i} help)
    _tessaloom_json(chooses "" options ${i} chooses)
    _tessaloom_json(needs "" options ${i} needs)
    _tessaloom_json(keyword "" options ${i} keyword)
    _tessaloom_json_list(takes options ${i} jobs)
    _tessaloom_json_list(words options ${i} words)
    if(NOT long MATCHES "^[a-z][a-z-]*$" OR long IN_LIST longs)
      message(FATAL_ERROR "${fault}: option ${i} has no long name of its own ('${long}')")
    endif()
    list(APPEND longs ${long})
    _tessaloom_cxx_name(id ${long})
    list(APPEND ids ${id})
    if(NOT short MATCHES "^[a-zA-Z]?$")
      message(FATAL_ERROR "${fault}: --${long} has the short name '${short}', not one letter")
    endif()
    if(NOT keyword STREQUAL "" AND NOT keyword MATCHES "^[A-Z][A-Z_]*$")
      message(FATAL_ERROR "${fault}: --${long} has the keyword '${keyword}', not one in capitals")
    endif()
    foreach(job IN LISTS takes chooses needs)
      if(NOT job IN_LIST jobs)
        message(FATAL_ERROR "${fault}: --${long} names the job '${job}', which is not among the jobs (${jobs})")
      endif()
    endforeach()
    if(NOT "list" IN_LIST takes AND chooses STREQUAL "" AND needs STREQUAL "")
      message(FATAL_ERROR "${fault}: --${long} is not taken by the value list, the job a run makes by "
                          "default, and neither makes a job nor needs one")
    endif()
    if(NOT chooses STREQUAL "")
      if(chooses IN_LIST chosen AND "${twice_${chooses}}" STREQUAL "")
        message(FATAL_ERROR "${fault}: two options make the job ${chooses}, which says no chosen_twice")
      endif()
      if("${refuses_${chooses}}" STREQUAL "")
        message(FATAL_ERROR "${fault}: --${long} makes the job ${chooses}, which says no refuses")
      endif()
      list(APPEND chosen ${chooses})
    endif()

    # The value.
    set(kind_cxx "")
    set(min 0)
    set(max 0)
    set(default 0)
    set(default_text "")
    set(words_cxx "{}")
    if(kind STREQUAL "switch")
      set(kind_cxx None)
    elseif(kind STREQUAL "number")
      set(kind_cxx Number)
      _tessaloom_json(min "" options ${i} min)
      _tessaloom_json(max "" options ${i} max)
      _tessaloom_json(default "" options ${i} default)
      if(NOT "${min}|${max}|${default}" MATCHES "^[0-9]+\\|[0-9]+\\|[0-9]+$"
         OR default LESS min OR default GREATER max)
        message(FATAL_ERROR "${fault}: --${long} needs whole numbers min <= default <= max")
      endif()
    elseif(kind MATCHES "^(words|word-list)$")
      set(kind_cxx Word)
      if(kind STREQUAL "word-list")
        set(kind_cxx WordList)
      endif()
      _tessaloom_json(word "" options ${i} default)
      set(default -1)
      if(NOT word STREQUAL "" AND kind STREQUAL "word-list")
        message(FATAL_ERROR "${fault}: --${long} is a list of words, which has no default")
      elseif(NOT word STREQUAL "")
        list(FIND words "${word}" default)
        if(default EQUAL -1)
          message(FATAL_ERROR "${fault}: --${long} has the default '${word}', which is not among its words")
        endif()
      endif()
      if(kind STREQUAL "words")
        list(JOIN words "|" value)
      endif()
      _tessaloom_cxx_name(words_name ${long})
      set(words_text "")
      foreach(w IN LISTS words)
        _tessaloom_cxx_text(text "${w}")
        list(APPEND words_text "${text}")
      endforeach()
      list(JOIN words_text ", " words_text)
      string(APPEND parts "inline constexpr std::string_view ${words_name}Words[] = {${words_text}};\n")
      set(words_cxx "OptionParts::${words_name}Words")
    elseif(kind MATCHES "^(file|path|text|target)$")
      string(SUBSTRING "${kind}" 0 1 first)
      string(TOUPPER "${first}" first)
      string(SUBSTRING "${kind}" 1 -1 rest)
      set(kind_cxx "${first}${rest}")
      _tessaloom_json(default_text "" options ${i} default)
    else()
      message(FATAL_ERROR "${fault}: --${long} has the kind '${kind}', not switch, number, words, word-list, "
                          "file, path, text or target")
    endif()
    if(NOT kind STREQUAL "switch" AND value STREQUAL "")
      message(FATAL_ERROR "${fault}: --${long} takes a value but names none")
    endif()
    _tessaloom_json(repeatable OFF options ${i} repeatable)
    if(repeatable AND kind STREQUAL "switch")
      message(FATAL_ERROR "${fault}: --${long} is repeatable, which only an option with a value can be")
    endif()

    # Its own reasons for the jobs that refuse it.
    set(reasons_cxx "{}")
    _tessaloom_json(why_not "" options ${i} why_not)
    if(NOT why_not STREQUAL "")
      string(JSON count LENGTH "${why_not}")
      math(EXPR last_reason "${count} - 1")
      set(reasons "")
      foreach(r RANGE ${last_reason})
        string(JSON job MEMBER "${why_not}" ${r})
        string(JSON why GET "${why_not}" ${job})
        if(NOT job IN_LIST jobs OR job IN_LIST takes)
          message(FATAL_ERROR "${fault}: --${long} gives a reason for the job '${job}', which takes it or is none")
        endif()
        _tessaloom_cxx_name(name ${job})
        _tessaloom_cxx_text(text "${why}")
        list(APPEND reasons "{TJob::${name}, ${text}}")
      endforeach()
      list(JOIN reasons ", " reasons)
      string(APPEND parts "inline constexpr TJobReason ${id}Reasons[] = {${reasons}};\n")
      set(reasons_cxx "OptionParts::${id}Reasons")
    endif()

    set(short_cxx 0)
    if(NOT short STREQUAL "")
      set(short_cxx "'${short}'")
    endif()
    set(chooses_cxx std::nullopt)
    if(NOT chooses STREQUAL "")
      _tessaloom_cxx_name(name ${chooses})
      set(chooses_cxx TJob::${name})
    endif()
    set(needs_cxx std::nullopt)
    if(NOT needs STREQUAL "")
      _tessaloom_cxx_name(name ${needs})
      set(needs_cxx TJob::${name})
    endif()
    _tessaloom_cxx_jobs(jobs_cxx "${takes}")
    _tessaloom_cxx_text(value_text "${value}")
    _tessaloom_cxx_text(default_cxx "${default_text}")
    _tessaloom_cxx_text(help_text "${help}")
    string(APPEND rows "    {TOptionId::${id}, ${short_cxx}, \"${long}\", ${value_text}, TValueKind::${kind_cxx}, "
                       "${min}, ${max}, ${default}, ${words_cxx}, ${default_cxx},\n"
                       "     ${jobs_cxx}, ${chooses_cxx}, ${needs_cxx}, ${reasons_cxx},\n"
                       "     ${help_text}},\n")
  endforeach()
  list(JOIN ids ", " ids)

  set(text "// Made by cmake/OptionData.cmake from core/options/Options.json when CMake
// configures: change that file, not this one. Included by options/Options.h.
#pragma once

enum class TJob : uint8_t { ${job_enum} };

enum class TOptionId : uint8_t { ${ids} };

inline constexpr std::string_view CharacterTypes[] = {${types_text}};

inline constexpr TJobRow JobRows[] = {
${job_rows}};

namespace OptionParts {
${parts}} // namespace OptionParts

inline constexpr TOption OptionRows[] = {
${rows}};
")
  # Written only when its text changes, so nothing that includes it is
  # compiled again for nothing.
  file(CONFIGURE OUTPUT "${header}" CONTENT "${text}" @ONLY)
endfunction()
