#pragma once
class CThing
{
public:
  void draw();
};
