-- Ends at its first drawn frame; the quit is taken up after that frame is shown.
function love.draw()
  love.graphics.print("first frame", 10, 10)
  love.event.quit()
end
