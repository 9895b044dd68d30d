#pragma once

namespace neska {

// Routes the operations of the generic pages to the screens.
class GenController {
public:
    virtual ~GenController() = default;
};

class GenControllerImpl : public GenController {};

// The translation service handed to the generic pages.
class TranslationService {
public:
    virtual ~TranslationService() = default;
};

class TranslationServiceImpl : public TranslationService {};

}  // namespace neska
