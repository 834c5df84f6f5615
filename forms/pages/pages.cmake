# The configuration pages, built into velcon_forms. The pages bind their controls through the
# parameter catalogue.
target_sources(velcon_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_id_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbology_pages.cpp)
target_link_libraries(velcon_forms PUBLIC velcon_params)
