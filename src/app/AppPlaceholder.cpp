// replaced by the application shell
