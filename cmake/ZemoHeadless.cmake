# Headless layers never link Qt Gui, Widgets, Charts or DataVisualization.
# zemo_headless_library(<target>) checks the target's direct and transitive
# link list at configure time.
set(ZEMO_FORBIDDEN_HEADLESS_LINKS
    Qt6::Gui Qt6::Widgets Qt6::Charts Qt6::DataVisualization
    Qt::Gui Qt::Widgets Qt::Charts Qt::DataVisualization)

# What the target links, directly or for its users, as its properties list it.
function(zemo_link_list target out)
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libs ${direct})
    endif()
  endif()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

function(zemo_check_headless target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current IN_LIST ZEMO_FORBIDDEN_HEADLESS_LINKS)
      message(FATAL_ERROR "Headless target ${target} links ${current}")
    endif()
    if(TARGET ${current})
      zemo_link_list(${current} libs)
      foreach(lib IN LISTS libs)
        if(lib AND NOT lib MATCHES "^\\$<")
          list(APPEND pending ${lib})
        endif()
      endforeach()
    endif()
  endwhile()
endfunction()

# Run the check for every headless target once all of them are defined.
function(zemo_check_all_headless)
  get_property(targets GLOBAL PROPERTY ZEMO_HEADLESS_TARGETS)
  foreach(t IN LISTS targets)
    zemo_check_headless(${t})
  endforeach()
endfunction()

macro(zemo_headless_library target)
  set_property(GLOBAL APPEND PROPERTY ZEMO_HEADLESS_TARGETS ${target})
endmacro()
