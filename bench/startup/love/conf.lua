-- The window's size comes from tools/startup.sh, so both programs open the same window.
function love.conf(t)
  t.window.title = "first frame"
  t.window.width = tonumber(os.getenv("STARTUP_WIDTH")) or 960
  t.window.height = tonumber(os.getenv("STARTUP_HEIGHT")) or 640
end
