# fail_on_reports(<reports> <what>): what a check ends with. Prints each
# report on a line of its own, then fails with the count; nothing when there
# are none. cmake/ExpectReports.cmake reads the lines before the failure.
function(fail_on_reports reports what)
  if(NOT reports)
    return()
  endif()
  foreach(report ${reports})
    message(NOTICE "${report}")
  endforeach()
  list(LENGTH reports count)
  message(FATAL_ERROR "${what}: ${count} (above, one a line)")
endfunction()
