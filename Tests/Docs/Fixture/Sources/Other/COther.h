#pragma once
class COther
{
};
