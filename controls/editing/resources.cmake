# Pictures compiled into the editing library; drawn by the scripts in resources/.
skarvel_add_resources(editing
  ADVSUBMENUITEM ${CMAKE_CURRENT_LIST_DIR}/resources/ADVSUBMENUITEM.bmp
  ADVCHECKITEM ${CMAKE_CURRENT_LIST_DIR}/resources/ADVCHECKITEM.bmp
  ADVRADIOITEM ${CMAKE_CURRENT_LIST_DIR}/resources/ADVRADIOITEM.bmp
)
